#pragma once
// SafeCall: calls code supplied by others so that its failure becomes one
// error record instead of escaping into the caller's loop.

#include <exception>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

#include "lite/core/Delegate.h"
#include "lite/core/Text.h"

namespace Tech::Vesk::Sys {

namespace detail {
// Logs "Execute {0}.{1}(...) error, desc=..., error=..." for `argTexts.size()`
// argument values (0 to 5) with the exception attached.
void reportExecuteError(const std::string& targetText, const std::string& operationText,
                        std::initializer_list<std::string> argTexts, std::string_view desc,
                        const std::exception_ptr& ex);
} // namespace detail

/// Guarded calls of a callback with zero to five arguments. An empty callback
/// does nothing; a failure of the callback is logged with `Log.Error` and never
/// escapes. The values are the callback's own argument types, so the callback's
/// signature decides them (pass a `Delegate`, not a bare lambda).
class SafeCall {
public:
    static void ExectueAction(const Delegate<void()>& action, std::string_view desc) {
        if (!action) return;
        try {
            action();
        } catch (...) {
            detail::reportExecuteError(action.TargetText(), action.OperationText(), {}, desc,
                                       std::current_exception());
        }
    }

    template <class T1>
    static void ExectueAction(const Delegate<void(T1)>& action, std::type_identity_t<T1> p1,
                              std::string_view desc) {
        if (!action) return;
        try {
            action(p1);
        } catch (...) {
            detail::reportExecuteError(action.TargetText(), action.OperationText(), {ToText(p1)}, desc,
                                       std::current_exception());
        }
    }

    template <class T1, class T2>
    static void ExectueAction(const Delegate<void(T1, T2)>& action, std::type_identity_t<T1> p1,
                              std::type_identity_t<T2> p2, std::string_view desc) {
        if (!action) return;
        try {
            action(p1, p2);
        } catch (...) {
            detail::reportExecuteError(action.TargetText(), action.OperationText(), {ToText(p1), ToText(p2)},
                                       desc, std::current_exception());
        }
    }

    template <class T1, class T2, class T3>
    static void ExectueAction(const Delegate<void(T1, T2, T3)>& action, std::type_identity_t<T1> p1,
                              std::type_identity_t<T2> p2, std::type_identity_t<T3> p3, std::string_view desc) {
        if (!action) return;
        try {
            action(p1, p2, p3);
        } catch (...) {
            detail::reportExecuteError(action.TargetText(), action.OperationText(),
                                       {ToText(p1), ToText(p2), ToText(p3)}, desc, std::current_exception());
        }
    }

    template <class T1, class T2, class T3, class T4>
    static void ExectueAction(const Delegate<void(T1, T2, T3, T4)>& action, std::type_identity_t<T1> p1,
                              std::type_identity_t<T2> p2, std::type_identity_t<T3> p3,
                              std::type_identity_t<T4> p4, std::string_view desc) {
        if (!action) return;
        try {
            action(p1, p2, p3, p4);
        } catch (...) {
            detail::reportExecuteError(action.TargetText(), action.OperationText(),
                                       {ToText(p1), ToText(p2), ToText(p3), ToText(p4)}, desc,
                                       std::current_exception());
        }
    }

    template <class T1, class T2, class T3, class T4, class T5>
    static void ExectueAction(const Delegate<void(T1, T2, T3, T4, T5)>& action, std::type_identity_t<T1> p1,
                              std::type_identity_t<T2> p2, std::type_identity_t<T3> p3,
                              std::type_identity_t<T4> p4, std::type_identity_t<T5> p5, std::string_view desc) {
        if (!action) return;
        try {
            action(p1, p2, p3, p4, p5);
        } catch (...) {
            detail::reportExecuteError(action.TargetText(), action.OperationText(),
                                       {ToText(p1), ToText(p2), ToText(p3), ToText(p4), ToText(p5)}, desc,
                                       std::current_exception());
        }
    }
};

} // namespace Tech::Vesk::Sys
