#pragma once
// Run-time type descriptors: one per C++ type, with its dotted qualified name
// ("Tech.Vesk.Client.Entity.GameEntity"), its short name, its declared bases,
// a default factory where the type has a reachable default constructor, and
// its named fields and properties.
//
//   // in the .cpp that defines Foo's members (so the linker keeps it):
//   static const auto fooType = Reflection::TypeRegistry::Register<Foo, FooBase>()
//       .Field("id", &Foo::id)
//       .Property("Name", &Foo::GetName, &Foo::SetName);
//   VESK_TYPE(Bar, FooBase, IOther);   // bases only
//
//   const auto& d = Reflection::TypeOf<Foo>();         // registered on first use
//   std::shared_ptr<FooBase> obj = d.Create<FooBase>(); // null unless Foo is a FooBase
//   d.FindField("id")->SetText(Reflection::ObjectRef::Of(*obj), "7");
//
// C++ cannot list a type's bases by itself, so bases are declared at
// registration; `IsA`, `Create<B>` and the base chain only know declared
// bases. The first declared base is the primary one (`Base()`), the chain that
// base-type walks follow. Names come from the C++ type unless given. Register
// types at start-up (static initialisation serves); the registry's tables are
// guarded, a descriptor is not meant to change once in use.

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "lite/core/Text.h"

namespace Tech::Vesk::Reflection {

/// The value types that fields and properties are told apart by.
enum class ValueKind { Bool, Int32, Int64, Float, Double, String, Other };

/// The kind of the value type `V` (exact types only: `long long` that is not
/// `std::int64_t` is Other).
template <class V>
constexpr ValueKind KindOf() {
    if constexpr (std::is_same_v<V, bool>) return ValueKind::Bool;
    else if constexpr (std::is_same_v<V, std::int32_t>) return ValueKind::Int32;
    else if constexpr (std::is_same_v<V, std::int64_t>) return ValueKind::Int64;
    else if constexpr (std::is_same_v<V, float>) return ValueKind::Float;
    else if constexpr (std::is_same_v<V, double>) return ValueKind::Double;
    else if constexpr (std::is_same_v<V, std::string>) return ValueKind::String;
    else return ValueKind::Other;
}

class TypeDescriptor;
template <class T> const TypeDescriptor& TypeOf();

namespace detail {
template <class T> struct IsSharedPtr : std::false_type {};
template <class T> struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};
using Factory = std::shared_ptr<void> (*)();
using Upcast = void* (*)(void*); // a pointer to the type -> the pointer to one of its bases
} // namespace detail

/// An object seen as one registered type: the descriptor and the object's
/// address as that type.
class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(const TypeDescriptor& type, void* ptr) : type_(&type), ptr_(ptr) {}

    /// `obj` as its run-time type when that type is registered, else as `T`.
    template <class T>
        requires(!detail::IsSharedPtr<std::remove_const_t<T>>::value)
    static ObjectRef Of(T& obj);
    /// The same for a shared object; empty for null.
    template <class T>
    static ObjectRef Of(const std::shared_ptr<T>& obj) { return obj ? Of(*obj) : ObjectRef(); }

    const TypeDescriptor* Type() const { return type_; }
    void* Ptr() const { return ptr_; }
    explicit operator bool() const { return type_ && ptr_; }
    /// The object's address as `target`, or null when its type is not a `target`.
    void* CastTo(const TypeDescriptor& target) const;

private:
    const TypeDescriptor* type_ = nullptr;
    void* ptr_ = nullptr;
};

/// A named field or property of one registered type (its `Owner`). Reads and
/// writes take the object as any type that is its owner or derived from it.
class Member {
public:
    virtual ~Member() = default;
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    const std::string& Name() const { return name_; }
    ValueKind Kind() const { return kind_; }
    const std::type_info& ValueType() const { return *valueType_; }
    bool IsProperty() const { return isProperty_; }
    /// False for a read-only property or a const field.
    bool CanWrite() const { return canWrite_; }
    const TypeDescriptor& Owner() const { return *owner_; }

    /// The value, holding exactly the value type; empty when `obj` is not an owner.
    std::any Get(const ObjectRef& obj) const;
    /// Stores a value of exactly the value type; an empty `value` stores the
    /// type's zero value. False (nothing stored) for another type, a
    /// read-only member or an object that is not an owner.
    bool Set(const ObjectRef& obj, const std::any& value) const;
    /// The value's text form (`ToText`); empty when `obj` is not an owner.
    std::string GetText(const ObjectRef& obj) const;
    /// Parses `text` for the kinds other than Other (numbers in the invariant
    /// format, surrounding white space allowed; bools as "True"/"False" in any
    /// case) and stores it. False, and nothing stored, when it does not parse.
    bool SetText(const ObjectRef& obj, std::string_view text) const;

protected:
    Member(std::string name, ValueKind kind, const std::type_info& valueType, bool isProperty, bool canWrite)
        : name_(std::move(name)), kind_(kind), valueType_(&valueType), isProperty_(isProperty),
          canWrite_(canWrite) {}
    // `obj` is the object as the owner type.
    virtual std::any getValue(void* obj) const = 0;
    virtual bool setValue(void* obj, const std::any& value) const = 0;
    virtual std::string getText(void* obj) const = 0;

private:
    friend class TypeRegistry;
    std::string name_;
    ValueKind kind_;
    const std::type_info* valueType_;
    bool isProperty_;
    bool canWrite_;
    const TypeDescriptor* owner_ = nullptr;
};

/// The descriptor of one C++ type.
class TypeDescriptor {
public:
    TypeDescriptor(const TypeDescriptor&) = delete;
    TypeDescriptor& operator=(const TypeDescriptor&) = delete;

    /// Dotted name, e.g. "Tech.Vesk.Client.Entity.GameEntity".
    const std::string& QualifiedName() const { return qualifiedName_; }
    /// Name without namespaces, e.g. "GameEntity".
    const std::string& ShortName() const { return shortName_; }
    const std::type_info& Type() const { return *type_; }

    /// The primary (first declared) base, or null.
    const TypeDescriptor* Base() const { return bases_.empty() ? nullptr : bases_.front().type; }
    /// Every declared direct base, the primary one first.
    std::vector<const TypeDescriptor*> Bases() const;
    /// True for this type and for every type reached through declared bases.
    bool IsA(const TypeDescriptor& other) const;
    template <class B>
    bool IsA() const { return IsA(TypeOf<B>()); }
    /// `obj` (an object of this type) as `target`, or null when this type is not a `target`.
    void* CastTo(void* obj, const TypeDescriptor& target) const;

    /// Whether `CreateObject` can make an instance.
    bool CanCreate() const { return factory_ != nullptr; }
    /// A new default-constructed instance, or null without a factory. A
    /// failing constructor's exception reaches the caller.
    std::shared_ptr<void> CreateObject() const { return factory_ ? factory_() : nullptr; }
    /// `obj`, an object of this type, as `B`; null when null or not a `B`.
    template <class B>
    std::shared_ptr<B> As(const std::shared_ptr<void>& obj) const {
        void* p = obj ? CastTo(obj.get(), TypeOf<B>()) : nullptr;
        return p ? std::shared_ptr<B>(obj, static_cast<B*>(p)) : nullptr;
    }
    /// A new instance as `B`; null without a factory or when this type is not a `B`.
    template <class B>
    std::shared_ptr<B> Create() const { return As<B>(CreateObject()); }

    /// The field called `name` (exact), of this type or of its bases; null when none.
    const Member* FindField(std::string_view name) const;
    /// The property called `name` (exact), of this type or of its bases; null when none.
    const Member* FindProperty(std::string_view name) const;
    /// The fields and properties registered on this type itself, in registration order.
    std::vector<const Member*> Members() const;

private:
    friend class TypeRegistry;
    struct BaseLink {
        const TypeDescriptor* type;
        detail::Upcast upcast;
    };

    explicit TypeDescriptor(const std::type_info& type) : type_(&type) {}
    const Member* findMember(std::string_view name, bool property) const;

    const std::type_info* type_;
    std::string qualifiedName_;
    std::string shortName_;
    detail::Factory factory_ = nullptr;
    std::vector<BaseLink> bases_;
    std::vector<std::unique_ptr<Member>> members_;
};

namespace detail {

template <class T>
constexpr Factory factoryFor() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        return +[]() -> std::shared_ptr<void> { return std::make_shared<T>(); };
    else
        return nullptr;
}

template <class T, class B>
void* upcast(void* obj) { return static_cast<B*>(static_cast<T*>(obj)); }

template <class T, class C, class V>
class FieldMember final : public Member {
public:
    FieldMember(std::string name, V C::*field)
        : Member(std::move(name), KindOf<std::remove_const_t<V>>(), typeid(V), false,
                 !std::is_const_v<V> && std::is_copy_assignable_v<V>),
          field_(field) {}

protected:
    std::any getValue(void* obj) const override {
        if constexpr (std::is_copy_constructible_v<V>) return std::any(self(obj).*field_);
        else return {};
    }
    bool setValue(void* obj, const std::any& value) const override {
        if constexpr (std::is_const_v<V> || !std::is_copy_assignable_v<V>) {
            return false;
        } else {
            if (!value.has_value()) {
                if constexpr (std::is_default_constructible_v<V>) {
                    self(obj).*field_ = V{};
                    return true;
                }
                return false;
            }
            const V* v = std::any_cast<V>(&value);
            if (!v) return false;
            self(obj).*field_ = *v;
            return true;
        }
    }
    std::string getText(void* obj) const override { return ToText(self(obj).*field_); }

private:
    static T& self(void* obj) { return *static_cast<T*>(obj); }
    V C::*field_;
};

template <class T, class G, class S>
class PropertyMember final : public Member {
    using V = std::remove_cvref_t<std::invoke_result_t<G, T&>>;
    static constexpr bool kWritable = !std::is_same_v<S, std::nullptr_t>;

public:
    PropertyMember(std::string name, G getter, S setter)
        : Member(std::move(name), KindOf<V>(), typeid(V), true, kWritable), getter_(getter), setter_(setter) {}

protected:
    std::any getValue(void* obj) const override {
        if constexpr (std::is_copy_constructible_v<V>) return std::any(V(std::invoke(getter_, self(obj))));
        else return {};
    }
    bool setValue(void* obj, const std::any& value) const override {
        if constexpr (!kWritable) {
            return false;
        } else {
            static_assert(std::is_invocable_v<S, T&, const V&>, "the setter takes the getter's value type");
            if (!value.has_value()) {
                if constexpr (std::is_default_constructible_v<V>) {
                    std::invoke(setter_, self(obj), V{});
                    return true;
                }
                return false;
            }
            const V* v = std::any_cast<V>(&value);
            if (!v) return false;
            std::invoke(setter_, self(obj), *v);
            return true;
        }
    }
    std::string getText(void* obj) const override { return ToText(std::invoke(getter_, self(obj))); }

private:
    static T& self(void* obj) { return *static_cast<T*>(obj); }
    G getter_;
    S setter_;
};

} // namespace detail

template <class T> class TypeBuilder;

/// The process-wide table of descriptors, by C++ type and by name.
class TypeRegistry {
public:
    /// Registers `T` (or completes its descriptor) with its declared bases,
    /// the first being the primary one; `qualifiedName` replaces the name taken
    /// from the C++ type. A name stays with the first type registered under it.
    template <class T, class... Bases>
    static TypeBuilder<T> Register(std::string_view qualifiedName = {});

    /// The descriptor of a registered C++ type, or null.
    static const TypeDescriptor* Find(const std::type_info& type);
    /// The descriptor registered under a qualified name, or null.
    static const TypeDescriptor* FindByName(std::string_view qualifiedName);

private:
    template <class T> friend const TypeDescriptor& TypeOf();
    template <class T> friend class TypeBuilder;

    static TypeDescriptor& ensure(const std::type_info& type, detail::Factory factory);
    static void rename(TypeDescriptor& type, std::string_view qualifiedName);
    static void addBase(TypeDescriptor& type, const TypeDescriptor& base, detail::Upcast upcast);
    static void addMember(TypeDescriptor& type, std::unique_ptr<Member> member);
};

/// Adds fields and properties to the descriptor of `T`.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeDescriptor& type) : type_(&type) {}

    /// A public field, e.g. `Field("id", &Foo::id)`; it may be declared in a base of `T`.
    template <class C, class V>
    TypeBuilder& Field(std::string name, V C::*field) {
        static_assert(!std::is_function_v<V>, "Field takes a data member; use Property for functions");
        static_assert(std::is_base_of_v<C, T>, "the field belongs to the registered type or a base");
        TypeRegistry::addMember(*type_, std::make_unique<detail::FieldMember<T, C, V>>(std::move(name), field));
        return *this;
    }

    /// A read-only property, e.g. `Property("Level", &Foo::GetLevel)`.
    template <class G>
    TypeBuilder& Property(std::string name, G getter) {
        return Property(std::move(name), getter, nullptr);
    }

    /// A property with getter and setter member functions.
    template <class G, class S>
    TypeBuilder& Property(std::string name, G getter, S setter) {
        static_assert(std::is_invocable_v<G, T&>, "the getter is a member function of the type without arguments");
        TypeRegistry::addMember(*type_,
                                std::make_unique<detail::PropertyMember<T, G, S>>(std::move(name), getter, setter));
        return *this;
    }

    const TypeDescriptor& Descriptor() const { return *type_; }

private:
    TypeDescriptor* type_;
};

/// The descriptor of `T`, registered on first use (with a factory when `T`
/// is default-constructible, and without bases until `Register` declares them).
template <class T>
const TypeDescriptor& TypeOf() {
    using U = std::remove_cvref_t<T>;
    static const TypeDescriptor& type = TypeRegistry::ensure(typeid(U), detail::factoryFor<U>());
    return type;
}

template <class T, class... Bases>
TypeBuilder<T> TypeRegistry::Register(std::string_view qualifiedName) {
    static_assert((std::is_base_of_v<Bases, T> && ...), "each declared base is a base of the type");
    TypeDescriptor& type = ensure(typeid(T), detail::factoryFor<T>());
    if (!qualifiedName.empty()) rename(type, qualifiedName);
    (addBase(type, TypeOf<Bases>(), &detail::upcast<T, Bases>), ...);
    return TypeBuilder<T>(type);
}

template <class T>
    requires(!detail::IsSharedPtr<std::remove_const_t<T>>::value)
ObjectRef ObjectRef::Of(T& obj) {
    static_assert(!std::is_const_v<T>, "an object reference allows writes");
    if constexpr (std::is_polymorphic_v<T>) {
        if (typeid(obj) != typeid(T)) {
            if (const TypeDescriptor* actual = TypeRegistry::Find(typeid(obj)))
                return ObjectRef(*actual, dynamic_cast<void*>(&obj));
        }
    }
    return ObjectRef(TypeOf<T>(), static_cast<void*>(&obj));
}

} // namespace Tech::Vesk::Reflection

#define VESK_TYPE_CAT2(a, b) a##b
#define VESK_TYPE_CAT(a, b) VESK_TYPE_CAT2(a, b)
/// Registers a type and its bases at static initialisation:
/// `VESK_TYPE(Tech::Vesk::Foo, Base, IOther);` at namespace scope in a .cpp.
#define VESK_TYPE(...)                                                                                   \
    [[maybe_unused]] static const ::Tech::Vesk::Reflection::TypeBuilder<VESK_TYPE_FIRST(__VA_ARGS__, unused)>             \
        VESK_TYPE_CAT(veskTypeRegistration_, __COUNTER__) =                                              \
            ::Tech::Vesk::Reflection::TypeRegistry::Register<__VA_ARGS__>()
#define VESK_TYPE_FIRST(first, ...) first
