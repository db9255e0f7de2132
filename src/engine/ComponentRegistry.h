#pragma once
// Component types by name, so asset bundles and the hot-update module can
// create components they only know by name, the fields of each type that
// templates set and Instantiate copies, and the messages each type receives
// by name (GameObject::SendMessage).
//
//   ComponentRegistry::Register<Spinner>("Spinner");
//   ComponentRegistry::Describe<Spinner>()
//       .Field("speed", &Spinner::speed, &Spinner::setSpeed)      // accessors
//       .Field("icon", &Spinner::icon, &Spinner::setIcon)         // an asset
//       .Message("OnSpin", &Spinner::OnSpin);                     // void OnSpin(const std::string&)
//
// A field is a getter and a setter of one value type: bool, int, float,
// std::string, Vector2, Vector3, Color, or std::shared_ptr of an engine
// object class (an asset reference). In a template such a value is written
// as JSON: true, 3, 0.5, "text", [x, y], [x, y, z], [r, g, b, a] and
// {"asset": "name"} (null for none).

#include <nlohmann/json.hpp>

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/Asset.h"
#include "engine/Color.h"
#include "engine/Vectors.h"

namespace Engine {

class Component;

/// Finds an asset by name and type for a template's asset field; null when absent.
using AssetLookup = std::function<std::shared_ptr<Object>(std::string_view name, const AssetType* type)>;

/// One field of a registered component type.
class ComponentField {
public:
    virtual ~ComponentField() = default;
    const std::string& name() const noexcept { return name_; }
    /// Copies the value of `from` to `to`; both are of the field's type.
    virtual void Copy(const Component& from, Component& to) const = 0;
    /// Sets the value from a template's JSON; false, with the reason in
    /// `error`, when the value does not fit the field.
    virtual bool Read(Component& to, const nlohmann::json& value, const AssetLookup& assets,
                      std::string& error) const = 0;

protected:
    explicit ComponentField(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

/// One message a registered component type receives: a member function
/// called by name with no argument or with one.
class ComponentMessage {
public:
    virtual ~ComponentMessage() = default;
    const std::string& name() const noexcept { return name_; }
    /// Calls the member function on `to` (of the registered type) with
    /// `argument`; false, with the reason in `error`, when the argument does
    /// not fit. What the member function throws reaches the caller.
    virtual bool Deliver(Component& to, const std::any& argument, std::string& error) const = 0;

protected:
    explicit ComponentMessage(std::string name) : name_(std::move(name)) {}

private:
    std::string name_;
};

namespace detail {

std::string typeNameOf(const std::type_info& type);

template <class T, class M> class MemberMessage;

/// A message without argument: a value sent along is ignored.
template <class T>
class MemberMessage<T, void (T::*)()> final : public ComponentMessage {
public:
    MemberMessage(std::string name, void (T::*member)()) : ComponentMessage(std::move(name)), member_(member) {}
    bool Deliver(Component& to, const std::any&, std::string&) const override {
        (static_cast<T&>(to).*member_)();
        return true;
    }

private:
    void (T::*member_)();
};

/// A message with one argument, sent as a std::any holding exactly its value type.
template <class T, class A>
class MemberMessage<T, void (T::*)(A)> final : public ComponentMessage {
    using V = std::remove_cvref_t<A>;

public:
    MemberMessage(std::string name, void (T::*member)(A)) : ComponentMessage(std::move(name)), member_(member) {}
    bool Deliver(Component& to, const std::any& argument, std::string& error) const override {
        const V* value = std::any_cast<V>(&argument);
        if (!value) {
            error = "it takes a " + typeNameOf(typeid(V)) + ", not " +
                    (argument.has_value() ? "a " + typeNameOf(argument.type()) : std::string("nothing"));
            return false;
        }
        (static_cast<T&>(to).*member_)(*value);
        return true;
    }

private:
    void (T::*member_)(A);
};

template <class V> struct IsObjectPtr : std::false_type {};
template <class T> struct IsObjectPtr<std::shared_ptr<T>> : std::is_base_of<Object, T> {};

bool readFloats(const nlohmann::json& value, float* out, size_t count, std::string& error);

/// JSON to field value, one overload set per supported type.
template <class V>
bool readValue(const nlohmann::json& value, V& out, const AssetLookup& assets, std::string& error) {
    if constexpr (std::is_same_v<V, bool>) {
        if (!value.is_boolean()) return error = "expected true or false", false;
        out = value.get<bool>();
    } else if constexpr (std::is_same_v<V, int>) {
        if (!value.is_number_integer()) return error = "expected a whole number", false;
        const auto n = value.get<long long>();
        if (n < INT32_MIN || n > INT32_MAX) return error = "number out of range", false;
        out = static_cast<int>(n);
    } else if constexpr (std::is_same_v<V, float>) {
        if (!value.is_number()) return error = "expected a number", false;
        out = value.get<float>();
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!value.is_string()) return error = "expected a text", false;
        out = value.get<std::string>();
    } else if constexpr (std::is_same_v<V, Vector2>) {
        float f[2];
        if (!readFloats(value, f, 2, error)) return false;
        out = {f[0], f[1]};
    } else if constexpr (std::is_same_v<V, Vector3>) {
        float f[3];
        if (!readFloats(value, f, 3, error)) return false;
        out = {f[0], f[1], f[2]};
    } else if constexpr (std::is_same_v<V, Color>) {
        float f[4];
        if (!readFloats(value, f, 4, error)) return false;
        out = {f[0], f[1], f[2], f[3]};
    } else if constexpr (IsObjectPtr<V>::value) {
        using A = typename V::element_type;
        if (value.is_null()) return out = nullptr, true;
        const auto name = value.is_object() ? value.find("asset") : value.end();
        if (name == value.end() || !name->is_string()) return error = "expected {\"asset\": \"name\"} or null", false;
        auto found = assets ? assets(name->get_ref<const std::string&>(), AssetType::Of<A>()) : nullptr;
        out = std::dynamic_pointer_cast<A>(found);
        if (!out) return error = "no " + AssetType::Of<A>()->name() + " named '" + name->get<std::string>() + "'", false;
    } else {
        static_assert(sizeof(V) == 0, "unsupported component field type");
    }
    return true;
}

template <class T, class G, class S>
class AccessorField final : public ComponentField {
    using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;

public:
    AccessorField(std::string name, G getter, S setter) : ComponentField(std::move(name)), get_(getter), set_(setter) {}
    void Copy(const Component& from, Component& to) const override {
        std::invoke(set_, static_cast<T&>(to), std::invoke(get_, static_cast<const T&>(from)));
    }
    bool Read(Component& to, const nlohmann::json& value, const AssetLookup& assets,
              std::string& error) const override {
        V v{};
        if (!readValue(value, v, assets, error)) return false;
        std::invoke(set_, static_cast<T&>(to), std::move(v));
        return true;
    }

private:
    G get_;
    S set_;
};

} // namespace detail

/// Static facade over the name -> type table (main thread or static
/// initialisation only). The engine's own component types are registered
/// before the first look-up.
class ComponentRegistry {
public:
    using Factory = std::function<std::shared_ptr<Component>()>;

    /// Adds fields to the description of a registered type.
    template <class T>
    class Builder {
    public:
        /// A field read with `getter` and written with `setter` (member functions).
        template <class G, class S>
        Builder& Field(std::string name, G getter, S setter) {
            ComponentRegistry::addField(*type_,
                                        std::make_unique<detail::AccessorField<T, G, S>>(std::move(name), getter, setter));
            return *this;
        }
        /// A message received by the member function `member`, which takes
        /// no argument or one (by value or const reference).
        template <class M>
        Builder& Message(std::string name, M member) {
            ComponentRegistry::addMessage(*type_, std::make_unique<detail::MemberMessage<T, M>>(std::move(name), member));
            return *this;
        }

    private:
        friend class ComponentRegistry;
        explicit Builder(const std::type_info& type) : type_(&type) {}
        const std::type_info* type_;
    };

    /// Registers `factory` under `name`. A name that is already taken keeps
    /// its first factory: returns false and logs an engine warning.
    static bool Register(std::string name, Factory factory);

    /// Registers T (default-constructible) under `name`.
    template <class T>
    static bool Register(std::string name) {
        return registerType(std::move(name), typeid(T),
                            [] { return std::shared_ptr<Component>(std::make_shared<T>()); });
    }
    /// The field builder of a type registered with Register<T>; throws
    /// std::logic_error for a type that is not registered.
    template <class T>
    static Builder<T> Describe() {
        requireRegistered(typeid(T));
        return Builder<T>(typeid(T));
    }

    /// A new, unattached component of the type registered as `name`, or null.
    static std::shared_ptr<Component> Create(std::string_view name);
    static bool Contains(std::string_view name);
    /// Registered names in alphabetical order.
    static std::vector<std::string> names();
    /// The name `component`'s exact type is registered under (with
    /// Register<T>); empty when it is not registered.
    static std::string NameOf(const Component& component);
    /// The fields of the type registered as `name`, in registration order.
    static std::vector<const ComponentField*> Fields(std::string_view name);
    /// The field `field` of the type registered as `name`, or null.
    static const ComponentField* FindField(std::string_view name, std::string_view field);
    /// The message `message` that `component`'s exact type receives, or null.
    static const ComponentMessage* FindMessage(const Component& component, std::string_view message);

private:
    static bool registerType(std::string name, const std::type_info& type, Factory factory);
    static void requireRegistered(const std::type_info& type);
    static void addField(const std::type_info& type, std::unique_ptr<ComponentField> field);
    static void addMessage(const std::type_info& type, std::unique_ptr<ComponentMessage> message);
};

} // namespace Engine

#define VESK_ENGINE_CONCAT_(a, b) a##b
#define VESK_ENGINE_CONCAT(a, b) VESK_ENGINE_CONCAT_(a, b)

/// Registers `Type` under the name `Name` during static initialisation. The
/// translation unit must be linked in (static libraries drop unreferenced
/// object files), so library code should prefer explicit Register calls.
#define VESK_ENGINE_REGISTER_COMPONENT(Type, Name)                                  \
    static const bool VESK_ENGINE_CONCAT(veskEngineRegistered_, __LINE__) [[maybe_unused]] = \
        ::Engine::ComponentRegistry::Register<Type>(Name)
