#pragma once
// Delegate: a callable with an identity, so that a subscriber can remove
// itself by naming the same (target, operation) pair again.
//
//   auto d = Delegate<void(int)>::Bind<&Player::OnScore>(player);     // member, strong
//   auto w = Delegate<void(int)>::BindWeak<&Player::OnScore>(player); // member, weak
//   auto f = Delegate<void(int)>::Bind<&OnScoreChanged>();            // free function
//   Delegate<void(int)> l = [](int) { ... };                          // lambda
//
// Identity:
//   - member and free functions bound with Bind<F>: (target address, F). The
//     operation is told apart by the address of a per-F tag variable, never by
//     the address of generated code, so identical code folding in optimised
//     builds cannot make two different listeners equal;
//   - a lambda or other callable: an identity of its own, shared by copies of
//     the delegate (keep the delegate to remove it later);
//   - a plain function pointer given at run time: the pointer itself.
//
// Lifetime: Bind(T*) does not own its target (the caller removes the delegate
// before the target dies); Bind(shared_ptr) keeps the target alive; BindWeak
// holds a weak reference, and calling it after the target is gone does nothing
// and returns a value-initialised result.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "lite/core/Text.h"
#include "lite/core/TypeName.h"

namespace Tech::Vesk {

/// Static description of a bound operation; its address is the operation's identity.
struct OperationInfo {
    std::string_view qualifiedName; ///< e.g. "Game::Player::OnScore", or "Invoke" for callables
};

namespace detail {

// "... [with auto F = &Game::Player::OnScore; ...]" -> "Game::Player::OnScore"
constexpr std::string_view functionNameFromPretty(std::string_view pretty) {
    constexpr std::string_view key = "F = ";
    auto start = pretty.find(key);
    if (start == std::string_view::npos) return "Invoke";
    start += key.size();
    auto end = pretty.find_first_of(";]", start);
    std::string_view name = pretty.substr(start, end - start);
    if (!name.empty() && name.front() == '&') name.remove_prefix(1);
    // A cast such as "(void (*)(int))f" can appear for overloaded names.
    if (!name.empty() && name.front() == '(') {
        int depth = 0;
        size_t i = 0;
        for (; i < name.size(); ++i) {
            if (name[i] == '(') ++depth;
            else if (name[i] == ')' && --depth == 0) break;
        }
        name.remove_prefix(i + 1 < name.size() ? i + 1 : name.size());
        if (!name.empty() && name.front() == '&') name.remove_prefix(1);
    }
    return name;
}

template <auto F>
constexpr std::string_view functionName() {
    return functionNameFromPretty(__PRETTY_FUNCTION__);
}

// One mutable variable per bound function: distinct variables always have
// distinct addresses, so these tags are safe identities under any folding.
template <auto F>
struct FunctionTag {
    static inline OperationInfo info{functionName<F>()};
};

template <class F>
struct CallableTag {
    static inline OperationInfo info{"Invoke"};
};

template <class T> struct IsDelegate : std::false_type {};

std::string operationText(const OperationInfo* info, const std::type_info& result,
                          std::initializer_list<const std::type_info*> args);

} // namespace detail

template <class Sig> class Delegate;

namespace detail {
template <class Sig> struct IsDelegate<Delegate<Sig>> : std::true_type {};
} // namespace detail

template <class R, class... A>
class Delegate<R(A...)> {
public:
    using Result = R;

    /// An empty delegate ("none").
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    /// A plain function pointer; its identity is the pointer.
    Delegate(R (*fn)(A...)) {
        if (!fn) return;
        fn_ = fn;
        thunk_ = [](const Delegate& d, A... a) -> R { return d.fn_(std::forward<A>(a)...); };
    }

    /// Any other callable (a lambda, a function object): an identity of its own,
    /// shared by the copies of this delegate.
    template <class F>
        requires(!detail::IsDelegate<std::remove_cvref_t<F>>::value &&
                 !std::is_pointer_v<std::decay_t<F>> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                 std::is_invocable_r_v<R, std::decay_t<F>&, A...>)
    Delegate(F&& f) {
        using Fn = std::decay_t<F>;
        auto storage = std::make_shared<Fn>(std::forward<F>(f));
        self_ = storage.get();
        target_ = storage.get();
        hold_ = std::move(storage);
        op_ = &detail::CallableTag<Fn>::info;
        thunk_ = [](const Delegate& d, A... a) -> R {
            return std::invoke(*static_cast<Fn*>(d.self_), std::forward<A>(a)...);
        };
    }

    /// Member function `M` of a target that the caller keeps alive.
    template <auto M, class T>
    static Delegate Bind(T* target) {
        requireTarget(target);
        Delegate d;
        d.bindMember<M>(target);
        if constexpr (requires { target->weak_from_this(); }) d.watch_ = target->weak_from_this();
        return d;
    }

    /// Member function `M` of a target that this delegate keeps alive.
    template <auto M, class T>
    static Delegate Bind(const std::shared_ptr<T>& target) {
        requireTarget(target.get());
        Delegate d;
        d.bindMember<M>(target.get());
        d.hold_ = std::const_pointer_cast<std::remove_const_t<T>>(target);
        d.holdsTarget_ = true;
        return d;
    }

    /// Member function `M` of a weakly held target; a call after the target is
    /// gone does nothing.
    template <auto M, class T>
    static Delegate BindWeak(const std::weak_ptr<T>& target) {
        auto strong = target.lock();
        requireTarget(strong.get());
        Delegate d;
        d.bindMember<M>(strong.get());
        d.weak_ = std::const_pointer_cast<std::remove_const_t<T>>(strong);
        d.isWeak_ = true;
        return d;
    }

    template <auto M, class T>
    static Delegate BindWeak(const std::shared_ptr<T>& target) {
        return BindWeak<M>(std::weak_ptr<T>(target));
    }

    /// Free function `F`, identified by `F` itself.
    template <auto F>
    static Delegate Bind() {
        Delegate d;
        d.op_ = &detail::FunctionTag<F>::info;
        d.thunk_ = [](const Delegate&, A... a) -> R { return std::invoke(F, std::forward<A>(a)...); };
        return d;
    }

    /// Calls the delegate. An empty delegate throws std::bad_function_call.
    R operator()(A... args) const {
        if (!thunk_) throw std::bad_function_call();
        return thunk_(*this, std::forward<A>(args)...);
    }

    /// True unless the delegate is empty.
    explicit operator bool() const { return thunk_ != nullptr; }

    /// True when a call would reach its operation: not empty and, for a weak
    /// delegate, the target is still alive.
    bool IsAlive() const { return thunk_ != nullptr && (!isWeak_ || !weak_.expired()); }

    bool IsWeak() const { return isWeak_; }

    /// True for a member function bound to a target object; false for free
    /// functions, function pointers and callables.
    bool HasTarget() const { return targetText_ != nullptr; }

    /// The weak form of this delegate: the same identity, holding its target
    /// only weakly. A strongly bound target, or a raw target that derives from
    /// std::enable_shared_from_this, is watched; a delegate without a target
    /// (or with a raw target that cannot be watched) becomes a weak delegate of
    /// nothing, which is never alive.
    Delegate Weakened() const {
        if (isWeak_) return *this;
        Delegate d = *this;
        d.isWeak_ = true;
        d.weak_ = HasTarget() ? (holdsTarget_ ? std::weak_ptr<void>(hold_) : watch_) : std::weak_ptr<void>();
        d.hold_.reset();
        d.holdsTarget_ = false;
        d.watch_.reset();
        return d;
    }

    /// The identity target: the bound object, the callable's own storage, or null.
    const void* Target() const { return target_; }

    /// Text form of the bound target: empty for free functions, callables and
    /// weak targets that are gone.
    std::string TargetText() const {
        if (!targetText_) return {};
        if (isWeak_) {
            auto alive = weak_.lock();
            return alive ? targetText_(self_) : std::string();
        }
        return targetText_(self_);
    }

    /// Text form of the operation in the form "void OnScore(int)".
    std::string OperationText() const {
        static const OperationInfo pointerInfo{"Invoke"};
        if (!thunk_) return {};
        return detail::operationText(op_ ? op_ : &pointerInfo, typeid(R), {&typeid(A)...});
    }

    friend bool operator==(const Delegate& a, const Delegate& b) {
        return a.target_ == b.target_ && a.op_ == b.op_ && a.fn_ == b.fn_ &&
               (a.thunk_ == nullptr) == (b.thunk_ == nullptr);
    }
    friend bool operator==(const Delegate& a, std::nullptr_t) { return !a; }

private:
    template <class T>
    static void requireTarget(T* target) {
        if (!target) throw std::invalid_argument("Delegate target is null");
    }

    template <auto M, class T>
    void bindMember(T* target) {
        static_assert(std::is_member_function_pointer_v<decltype(M)>, "Bind<M>(target) takes a member function");
        using Obj = std::remove_const_t<T>;
        self_ = const_cast<Obj*>(target);
        target_ = self_;
        op_ = &detail::FunctionTag<M>::info;
        thunk_ = [](const Delegate& d, A... a) -> R {
            if (d.isWeak_) {
                auto alive = d.weak_.lock();
                if (!alive) {
                    if constexpr (std::is_void_v<R>) return;
                    else return R{};
                }
                return std::invoke(M, static_cast<Obj*>(d.self_), std::forward<A>(a)...);
            }
            return std::invoke(M, static_cast<Obj*>(d.self_), std::forward<A>(a)...);
        };
        targetText_ = [](const void* self) { return ToText(*static_cast<const Obj*>(self)); };
    }

    using Thunk = R (*)(const Delegate&, A...);

    Thunk thunk_ = nullptr;                          // null: empty delegate
    void* self_ = nullptr;                           // object or callable storage the thunk uses
    const void* target_ = nullptr;                   // identity: target
    const OperationInfo* op_ = nullptr;              // identity: operation
    R (*fn_)(A...) = nullptr;                        // identity: run-time function pointer
    std::string (*targetText_)(const void*) = nullptr;
    std::shared_ptr<void> hold_;                     // strong target or callable storage
    std::weak_ptr<void> weak_;                       // weak target
    std::weak_ptr<void> watch_;                      // raw target's own weak self, if it has one
    bool isWeak_ = false;
    bool holdsTarget_ = false;                       // hold_ is the target, not callable storage
};

} // namespace Tech::Vesk
