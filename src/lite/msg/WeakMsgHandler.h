#pragma once
// WeakMsgHandler: a registration that holds only a weak reference to its
// listener's target, so it never keeps the target alive.
//
// It keeps the listener's weak form, which has the listener's identity and
// watches the target: a target held by shared_ptr, or a raw target that
// derives from std::enable_shared_from_this. Anything else (a free function,
// a lambda, a raw target that cannot be watched) is a weak reference to
// nothing: never called, and dropped at the first send of its name.

#include <optional>
#include <string>

#include "lite/msg/IMsgHandler.h"

namespace Tech::Vesk::Msg {

/// Calls the listener while its target lives; afterwards asks to be dropped.
class WeakMsgHandler : public IMsgHandler {
public:
    /// From a null listener, the handler has no target at all.
    WeakMsgHandler(const MsgListener& listener, std::optional<std::string> info);

    /// False (nothing called) once the target is gone; otherwise calls the
    /// method and returns true, logging a failure as
    /// "Execute weak msg handler error, obj=..., method=..., info=..., msg=..., error=...".
    bool Execute(MsgData* msg) override;
    /// True only for a listener with a target, while this target lives, when
    /// the targets and methods are the same.
    bool IsSameHandler(const MsgListener& handler) const override;
    const std::optional<std::string>& Info() const override { return _info; }

private:
    MsgListener _method;               // weak form: method plus weakly watched target (_obj)
    bool _hasObj = false;              // false when built from a null listener
    std::optional<std::string> _info;  // none unless given
};

} // namespace Tech::Vesk::Msg
