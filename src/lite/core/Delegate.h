#pragma once
// Delegate: a callable with an identity, so that a subscriber can remove
// itself by naming the same (target, operation) pair again.
//
//   auto d = Delegate<void(int)>::Bind<&Player::OnScore>(player);     // member, strong
//   auto w = Delegate<void(int)>::BindWeak<&Player::OnScore>(player); // member, weak
//   auto r = Delegate<void(int)>::Bind<&Player::OnScore>(this);       // member, non-owning
//   auto f = Delegate<void(int)>::Bind<&OnScoreChanged>();            // free function
//   Delegate<void(int)> l = [](int) { ... };                          // lambda
//
// Identity (what == compares and what the listener lists index):
//   - a member function bound with Bind<M>: (target address, M). The
//     operation is told apart by the address of a per-M tag variable, never by
//     the address of generated code, so identical code folding in optimised
//     builds cannot make two different listeners equal;
//   - a free function: the function itself, however it was given:
//     Delegate(&f) equals Bind<&f>(). Only Bind<&f>() knows the function's name
//     for the text forms;
//   - a lambda or other callable: an identity of its own, shared by copies of
//     the delegate (keep the delegate to remove it later).
//
// Lifetime: Bind(T*) does not own its target (see there); Bind(shared_ptr)
// keeps the target alive; BindWeak holds a weak reference, and calling it
// after the target is gone does nothing and returns a value-initialised result.
//
// Size: six words. A delegate holds at most one reference count: the strong
// target, the weak target or the callable's storage.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

#include "lite/core/Text.h"
#include "lite/core/TypeName.h"

namespace Tech::Vesk {

/// Static description of a bound operation, shared by every delegate that
/// binds it: its name, its identity and, for member functions, how to reach
/// the target's text form and weak self.
struct OperationInfo {
    std::string_view qualifiedName;  ///< e.g. "Game::Player::OnScore", or "Invoke" for callables
    const void* identity = nullptr;  ///< equal delegates have equal targets and equal identities
    /// Member bindings only: the target's text form.
    std::string (*targetText)(const void* target) = nullptr;
    /// Member bindings whose target derives from std::enable_shared_from_this:
    /// its weak self (empty when no shared_ptr owns it).
    std::weak_ptr<void> (*weakSelf)(void* target) = nullptr;
};

/// The identity of a delegate: what equality compares and lists index.
struct DelegateKey {
    const void* target = nullptr;
    const void* operation = nullptr;
    friend bool operator==(const DelegateKey&, const DelegateKey&) = default;
};

struct DelegateKeyHash {
    std::size_t operator()(const DelegateKey& key) const noexcept {
        // Both words are addresses: mix them so neighbouring targets spread.
        auto a = reinterpret_cast<std::uintptr_t>(key.target);
        auto b = reinterpret_cast<std::uintptr_t>(key.operation);
        std::uint64_t h = (static_cast<std::uint64_t>(a) ^ (static_cast<std::uint64_t>(b) << 1)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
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

// One mutable variable per identity: distinct variables always have distinct
// addresses, so these tags are safe identities under any folding.
template <auto M> struct OperationTag { static inline char identity = 0; };
template <class F> struct CallableTag { static inline char identity = 0; };
inline char freeFunctionIdentity = 0;

// The description of member function M bound to targets of type T.
template <auto M, class T>
struct MemberInfo {
    static std::string targetText(const void* target) { return ToText(*static_cast<const T*>(target)); }
    static constexpr auto weakSelf() -> std::weak_ptr<void> (*)(void*) {
        if constexpr (requires(T* t) { t->weak_from_this(); }) {
            return [](void* target) -> std::weak_ptr<void> { return static_cast<T*>(target)->weak_from_this(); };
        } else {
            return nullptr;
        }
    }
    static inline const OperationInfo info{functionName<M>(), &OperationTag<M>::identity, &targetText, weakSelf()};
};

template <auto F>
struct FreeFunctionInfo {
    static inline const OperationInfo info{functionName<F>(), &freeFunctionIdentity};
};

inline const OperationInfo functionPointerInfo{"Invoke", &freeFunctionIdentity};

template <class F>
struct CallableInfo {
    static inline const OperationInfo info{"Invoke", &CallableTag<F>::identity};
};

template <class T> struct IsDelegate : std::false_type {};

std::string operationText(const OperationInfo* info, const std::type_info& result,
                          std::initializer_list<const std::type_info*> args);

// "Cannot register ... weakly: ..." naming the operation and the fix.
std::string weakWithoutTargetText(const std::string& operationText, bool hasTarget);

template <class F>
void* functionAddress(F* fn) {
    return reinterpret_cast<void*>(fn);
}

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

    /// A plain function pointer; it equals Bind<&f>() for the same function.
    Delegate(R (*fn)(A...)) {
        if (!fn) return;
        target_ = detail::functionAddress(fn);
        op_ = &detail::functionPointerInfo;
        thunk_ = &callPointer;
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
        target_ = storage.get();
        ref_ = std::shared_ptr<void>(std::move(storage));
        op_ = &detail::CallableInfo<Fn>::info;
        thunk_ = &callCallable<Fn>;
    }

    /// Member function `M` of a target that this delegate does NOT own: it
    /// keeps a plain pointer. Remove the delegate from every list it is in
    /// before the target dies; a call after that is a use after free. Bind a
    /// std::shared_ptr (strong) or use BindWeak when the target's lifetime is
    /// not plainly longer than the subscription.
    template <auto M, class T>
    static Delegate Bind(T* target) {
        requireTarget(target);
        Delegate d;
        d.bindMember<M>(target);
        return d;
    }

    /// Member function `M` of a target that this delegate keeps alive.
    template <auto M, class T>
    static Delegate Bind(const std::shared_ptr<T>& target) {
        requireTarget(target.get());
        Delegate d;
        d.bindMember<M>(target.get());
        d.ref_ = std::shared_ptr<void>(std::const_pointer_cast<std::remove_const_t<T>>(target));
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
        d.ref_ = std::weak_ptr<void>(std::const_pointer_cast<std::remove_const_t<T>>(strong));
        return d;
    }

    template <auto M, class T>
    static Delegate BindWeak(const std::shared_ptr<T>& target) {
        return BindWeak<M>(std::weak_ptr<T>(target));
    }

    /// Free function `F`, identified by `F` itself.
    template <auto F>
    static Delegate Bind() {
        static_assert(std::is_function_v<std::remove_pointer_t<decltype(F)>>, "Bind<F>() takes a free function");
        Delegate d;
        d.target_ = detail::functionAddress(F);
        d.op_ = &detail::FreeFunctionInfo<F>::info;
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
    bool IsAlive() const {
        if (!thunk_) return false;
        const auto* weak = std::get_if<std::weak_ptr<void>>(&ref_);
        return !weak || !weak->expired();
    }

    bool IsWeak() const { return std::holds_alternative<std::weak_ptr<void>>(ref_); }

    /// True for a member function bound to a target object; false for free
    /// functions, function pointers and callables.
    bool HasTarget() const { return op_ && op_->targetText; }

    /// The weak form of this delegate: the same identity, holding its target
    /// only weakly. A strongly bound target is watched, and so is a plain
    /// target that derives from std::enable_shared_from_this and is owned by a
    /// std::shared_ptr. Anything else has nothing to watch, and asking for its
    /// weak form is a programming error: std::invalid_argument, naming the fix.
    Delegate Weakened() const {
        if (!thunk_ || IsWeak()) return *this;
        std::weak_ptr<void> watched;
        if (HasTarget()) {
            if (const auto* strong = std::get_if<std::shared_ptr<void>>(&ref_)) watched = *strong;
            else if (op_->weakSelf) watched = op_->weakSelf(target_);
        }
        if (watched.expired()) throw std::invalid_argument(detail::weakWithoutTargetText(OperationText(), HasTarget()));
        Delegate d = *this;
        d.ref_ = std::move(watched);
        return d;
    }

    /// The identity target: the bound object, the callable's own storage, the
    /// function's address, or null.
    const void* Target() const { return target_; }

    /// The identity that == compares.
    DelegateKey Key() const { return {target_, op_ ? op_->identity : nullptr}; }

    /// Text form of the bound target: empty for free functions, callables and
    /// weak targets that are gone.
    std::string TargetText() const {
        if (!HasTarget()) return {};
        if (const auto* weak = std::get_if<std::weak_ptr<void>>(&ref_)) {
            auto alive = weak->lock();
            return alive ? op_->targetText(target_) : std::string();
        }
        return op_->targetText(target_);
    }

    /// Text form of the operation in the form "void OnScore(int)".
    std::string OperationText() const {
        if (!thunk_) return {};
        return detail::operationText(op_, typeid(R), {&typeid(A)...});
    }

    friend bool operator==(const Delegate& a, const Delegate& b) { return a.Key() == b.Key(); }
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
        target_ = const_cast<Obj*>(target);
        op_ = &detail::MemberInfo<M, Obj>::info;
        thunk_ = &callMember<M, Obj>;
    }

    // A thunk reads the delegate only before the call: while the call runs,
    // the delegate may move (the list that holds it may grow).
    template <auto M, class Obj>
    static R callMember(const Delegate& d, A... a) {
        auto* target = static_cast<Obj*>(d.target_);
        if (const auto* weak = std::get_if<std::weak_ptr<void>>(&d.ref_)) {
            // Held for the call, so a target that drops its last owner from
            // inside the call lives until the call returns.
            std::shared_ptr<void> alive = weak->lock();
            if (!alive) {
                if constexpr (std::is_void_v<R>) return;
                else return R{};
            }
            return std::invoke(M, target, std::forward<A>(a)...);
        }
        return std::invoke(M, target, std::forward<A>(a)...);
    }

    static R callPointer(const Delegate& d, A... a) {
        return reinterpret_cast<R (*)(A...)>(d.target_)(std::forward<A>(a)...);
    }

    template <class Fn>
    static R callCallable(const Delegate& d, A... a) {
        return std::invoke(*static_cast<Fn*>(d.target_), std::forward<A>(a)...);
    }

    using Thunk = R (*)(const Delegate&, A...);

    Thunk thunk_ = nullptr;             // null: empty delegate
    void* target_ = nullptr;            // identity: object, callable storage or function
    const OperationInfo* op_ = nullptr; // identity (op_->identity) and text forms
    // The one reference: a strong target or callable storage, or a weak target.
    std::variant<std::monostate, std::shared_ptr<void>, std::weak_ptr<void>> ref_;
};

/// A delegate's key, for lists that index delegates (ListenerCore).
struct DelegateKeyOf {
    template <class Sig>
    DelegateKey operator()(const Delegate<Sig>& delegate) const { return delegate.Key(); }
};

} // namespace Tech::Vesk
