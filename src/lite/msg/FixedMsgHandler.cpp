/*
 * Reports a listener's failure through the log facade and compares listeners for lookup.
 */
#include "lite/msg/FixedMsgHandler.h"

#include <fmt/format.h>

#include "lite/core/Exception.h"
#include "lite/log/Log.h"
#include "lite/msg/MsgData.h"

namespace Tech::Vesk::Msg {

void FixedMsgHandler::ReportFailure(MsgData* msg, const std::exception_ptr& ex) const {
    // A missing label or null message becomes empty text, so the failure is still reported.
    Logger::Log::Error(fmt::format("Execute msg handler error, method={0}, info={1}, msg={2}, error={3}",
                                   _handler.OperationText(), _info.value_or(std::string()),
                                   msg ? msg->ToString() : std::string(), ExceptionMessage(ex)),
                       ex);
}

// An empty `handler` matches nothing, not even a registration whose own listener is empty.
bool FixedMsgHandler::IsSameHandler(const MsgListener& handler) const { return handler && _handler == handler; }

} // namespace Tech::Vesk::Msg
