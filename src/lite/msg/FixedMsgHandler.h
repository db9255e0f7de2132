#pragma once
// FixedMsgHandler: a registration that holds its listener strongly.

#include <exception>
#include <optional>
#include <string>

#include "lite/msg/IMsgHandler.h"

namespace Tech::Vesk::Msg {

/// Holds the listener (and so a strongly bound target) until removed.
class FixedMsgHandler : public IMsgHandler {
public:
    FixedMsgHandler(MsgListener handler, std::optional<std::string> info)
        : _handler(std::move(handler)), _info(std::move(info)) {}

    /// Calls the listener; a listener that throws is logged
    /// ("Execute msg handler error, method=..., info=..., msg=..., error=...")
    /// and stays registered. Always true.
    bool Execute(MsgData* msg) override {
        if (!_handler) return true;
        try {
            _handler(msg);
        } catch (...) {
            ReportFailure(msg, std::current_exception());
        }
        return true;
    }
    /// The listener this handler calls.
    const MsgListener& Listener() const { return _handler; }
    /// Logs a failure of the listener as Execute does.
    void ReportFailure(MsgData* msg, const std::exception_ptr& ex) const;
    /// Whether `handler` is the same listener (same target, same method).
    bool IsSameHandler(const MsgListener& handler) const override;
    const std::optional<std::string>& Info() const override { return _info; }

private:
    MsgListener _handler;               // empty: Execute does nothing
    std::optional<std::string> _info;   // none unless given
};

} // namespace Tech::Vesk::Msg
