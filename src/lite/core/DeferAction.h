#pragma once

#include <utility>

#include "lite/core/Delegate.h"

namespace Tech::Vesk::Sys {

/// Runs `startAction` when created and `endAction` at each `Dispose()`; either
/// may be empty. Failures of the actions reach the caller.
///
/// The destructor does not run `endAction`: the end is explicit, since it may
/// fail and a destructor must not. `Run` gives the scoped form.
class DeferAction {
public:
    using Action = Delegate<void()>;

    DeferAction(Action startAction, Action endAction)
        : startAction_(std::move(startAction)), endAction_(std::move(endAction)) {
        if (startAction_) startAction_();
    }

    /// Runs `endAction`, on every call.
    void Dispose() {
        if (endAction_) endAction_();
    }

    /// Runs `startAction`, then `body`, then `endAction`; the end runs also when
    /// `body` fails, and the failure is then passed on.
    template <class Body>
    static void Run(Action startAction, Action endAction, Body&& body) {
        DeferAction scope(std::move(startAction), std::move(endAction));
        try {
            std::forward<Body>(body)();
        } catch (...) {
            scope.Dispose();
            throw;
        }
        scope.Dispose();
    }

private:
    Action startAction_;
    Action endAction_;
};

} // namespace Tech::Vesk::Sys
