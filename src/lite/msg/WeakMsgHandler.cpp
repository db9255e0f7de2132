/*
 * Stores a listener in weak form, then uses that form to describe failed calls in the log and to
 * compare listeners.
 */
#include "lite/msg/WeakMsgHandler.h"

#include <fmt/format.h>

#include "lite/core/Exception.h"
#include "lite/log/Log.h"
#include "lite/msg/MsgData.h"

namespace Tech::Vesk::Msg {

WeakMsgHandler::WeakMsgHandler(const MsgListener& listener, std::optional<std::string> info)
    : _info(std::move(info)) {
    // If Weakened() throws, the exception leaves the constructor and no handler exists.
    _method = listener.Weakened();
}

void WeakMsgHandler::ReportFailure(MsgData* msg, const std::exception_ptr& ex) const {
    // A null msg or absent info becomes empty text, so neither is dereferenced.
    Logger::Log::Error(
        fmt::format("Execute weak msg handler error, obj={0}, method={1}, info={2}, msg={3}, error={4}",
                    _method.TargetText(), _method.OperationText(), _info.value_or(std::string()),
                    msg ? msg->ToString() : std::string(), ExceptionMessage(ex)),
        ex);
}

bool WeakMsgHandler::IsSameHandler(const MsgListener& handler) const {
    if (!handler || !handler.HasTarget()) return false;
    return _method.IsAlive() && _method == handler;
}

} // namespace Tech::Vesk::Msg
