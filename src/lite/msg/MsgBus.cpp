/*
 * Keeps the one dispatcher behind MsgBus in a facade context; the static operations reach it
 * through dispatcher().
 */
#include "lite/msg/MsgBus.h"

#include "lite/core/FacadeContext.h"

namespace Tech::Vesk::Msg {

namespace {

struct MsgBusState {
    static constexpr FacadeInfo Facade{"MsgBus", FacadeLayer::Lite, FacadeThreads::Main};
    MsgDispatcher _dispatcher;
};

} // namespace

MsgDispatcher& MsgBus::dispatcher() { return FacadeContext<MsgBusState>::Get()._dispatcher; }

} // namespace Tech::Vesk::Msg
