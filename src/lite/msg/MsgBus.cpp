#include "lite/msg/MsgBus.h"

namespace Tech::Vesk::Msg {

MsgDispatcher& MsgBus::dispatcher() {
    static MsgDispatcher* const _dispatcher = new MsgDispatcher();
    return *_dispatcher;
}

} // namespace Tech::Vesk::Msg
