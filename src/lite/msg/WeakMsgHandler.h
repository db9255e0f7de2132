#pragma once
// WeakMsgHandler: a registration that holds only a weak reference to its
// listener's target, so it never keeps the target alive.
//
// It keeps the listener's weak form, which has the listener's identity and
// watches the target: a target held by shared_ptr, or a raw target that
// derives from std::enable_shared_from_this and is owned by a shared_ptr.
// A listener with nothing to watch (a free function, a lambda, a raw target
// that cannot be watched) is refused: the constructor throws
// std::invalid_argument with a text that names the fix.

#include <exception>
#include <optional>
#include <string>

#include "lite/msg/IMsgHandler.h"

namespace Tech::Vesk::Msg {

/// Calls the listener while its target lives; afterwards asks to be dropped.
class WeakMsgHandler : public IMsgHandler {
public:
    /// From a null listener, the handler has no target at all (and is never
    /// called); a listener that cannot be watched throws std::invalid_argument.
    WeakMsgHandler(const MsgListener& listener, std::optional<std::string> info);

    /// False (nothing called) once the target is gone; otherwise calls the
    /// method and returns true, logging a failure as
    /// "Execute weak msg handler error, obj=..., method=..., info=..., msg=..., error=...".
    bool Execute(MsgData* msg) override {
        if (!_method.IsAlive()) return false;
        try {
            _method(msg);
        } catch (...) {
            ReportFailure(msg, std::current_exception());
        }
        return true;
    }
    /// The weak form of the listener: empty when made from a null listener.
    const MsgListener& Method() const { return _method; }
    /// Logs a failure of the method as Execute does.
    void ReportFailure(MsgData* msg, const std::exception_ptr& ex) const;
    /// True only for a listener with a target, while this target lives, when
    /// the targets and methods are the same.
    bool IsSameHandler(const MsgListener& handler) const override;
    const std::optional<std::string>& Info() const override { return _info; }

private:
    MsgListener _method;               // weak form: method plus weakly watched target; empty from a null listener
    std::optional<std::string> _info;  // none unless given
};

} // namespace Tech::Vesk::Msg
