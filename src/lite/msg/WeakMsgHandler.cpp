#include "lite/msg/WeakMsgHandler.h"

#include <exception>

#include <fmt/format.h>

#include "lite/core/Exception.h"
#include "lite/log/Log.h"
#include "lite/msg/MsgData.h"

namespace Tech::Vesk::Msg {

WeakMsgHandler::WeakMsgHandler(const MsgListener& listener, std::optional<std::string> info)
    : _info(std::move(info)) {
    if (!listener) return;
    _method = listener.Weakened();
    _hasObj = true;
}

bool WeakMsgHandler::Execute(MsgData* msg) {
    if (!_hasObj || !_method.IsAlive()) return false;
    try {
        _method(msg);
    } catch (...) {
        auto ex = std::current_exception();
        Logger::Log::Error(
            fmt::format("Execute weak msg handler error, obj={0}, method={1}, info={2}, msg={3}, error={4}",
                        _method.TargetText(), _method.OperationText(), _info.value_or(std::string()),
                        msg ? msg->ToString() : std::string(), ExceptionMessage(ex)),
            ex);
    }
    return true;
}

bool WeakMsgHandler::IsSameHandler(const MsgListener& handler) const {
    if (!handler || !handler.HasTarget()) return false;
    if (!_hasObj || !_method.IsAlive()) return false;
    return _method == handler;
}

} // namespace Tech::Vesk::Msg
