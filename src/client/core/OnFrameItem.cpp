/*
 * Builds the timing line shared by the scheduler's registration kinds, with the type name supplied
 * by the derived item.
 */
#include "client/core/OnFrameItem.h"

#include <fmt/format.h>

namespace Tech::Vesk::Client {

std::string OnFrameItem::Detail() const {
    return fmt::format("OnFrame({},callTime={:.4f},passTime={:.4f},execTime={:.4f})", TypeName(), callTime,
                       passTime, static_cast<double>(executeTicks));
}

} // namespace Tech::Vesk::Client
