#pragma once
// MsgValue: one payload value of a message, kept with its exact type. Null is
// a legal value. Object references are shared objects (std::shared_ptr<T>);
// a null shared pointer is stored as null.
//
//   MsgValue v = 3;                         // Int32
//   MsgValue w = std::int64_t{3};           // Int64, not an Int32
//   MsgValue o = std::make_shared<Tile>();  // object reference
//
// A small plain value of a type this library does not know (the engine's
// vectors, a game's grid position) is kept inline with its type: any
// trivially copyable class of at most 16 bytes.
//
// Value types never convert: a float is not an Int32, an Int64 is not an
// Int32. An object reference matches its stored type, every public base of
// it, its run-time type (for polymorphic types) and the bases declared for
// that run-time type in the type registry.

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>

#include <concepts>
#include <cstring>

#include "lite/core/Text.h"

namespace Tech::Vesk::Msg {

/// A type-erased shared object as a payload holds it.
class MsgObject {
public:
    MsgObject() = default;

    template <class T>
    explicit MsgObject(std::shared_ptr<T> obj)
        : obj_(std::const_pointer_cast<std::remove_const_t<T>>(std::move(obj))),
          staticType_(&typeid(std::remove_const_t<T>)),
          throwAsStatic_(&throwAs<std::remove_const_t<T>>),
          text_(&textOf<std::remove_const_t<T>>) {
        if constexpr (std::is_polymorphic_v<T>) {
            const auto* typed = static_cast<const std::remove_const_t<T>*>(obj_.get());
            dynamicType_ = &typeid(*typed);
            mostDerived_ = dynamic_cast<const void*>(typed);
        } else {
            dynamicType_ = staticType_;
            mostDerived_ = obj_.get();
        }
    }

    /// The object as `T` (itself, a base or its run-time type), or null.
    template <class T>
    std::shared_ptr<T> As() const {
        using U = std::remove_const_t<T>;
        if (!obj_) return nullptr;
        if (*staticType_ == typeid(U)) return std::shared_ptr<T>(obj_, static_cast<U*>(obj_.get()));
        if (*dynamicType_ == typeid(U))
            return std::shared_ptr<T>(obj_, static_cast<U*>(const_cast<void*>(mostDerived_)));
        if constexpr (std::is_class_v<U>) {
            // A thrown pointer is caught by a handler for any public,
            // unambiguous base: the one run-time route to a base of a type
            // that is only known where the value was stored.
            try {
                throwAsStatic_(obj_.get());
            } catch (U* base) {
                return std::shared_ptr<T>(obj_, base);
            } catch (...) {
            }
        }
        if (void* p = castByRegistry(typeid(U))) return std::shared_ptr<T>(obj_, static_cast<U*>(p));
        return nullptr;
    }

    /// The run-time type of the object (the stored type for non-polymorphic ones).
    const std::type_info& Type() const { return *dynamicType_; }
    /// The object's text form (its ToString(), else its qualified type name).
    std::string ToString() const;
    /// The shared object itself.
    const std::shared_ptr<void>& Get() const { return obj_; }

    bool operator==(const MsgObject& other) const { return obj_ == other.obj_; }

private:
    template <class U>
    [[noreturn]] static void throwAs(void* p) { throw static_cast<U*>(p); }
    template <class U>
    static std::string textOf(const void* p) { return ToText(*static_cast<const U*>(p)); }

    // The object as `target` through the bases declared in the type registry
    // for its run-time type; null when that type is unknown there or no such base.
    void* castByRegistry(const std::type_info& target) const;

    std::shared_ptr<void> obj_;
    const std::type_info* staticType_ = &typeid(void);
    const std::type_info* dynamicType_ = &typeid(void);
    const void* mostDerived_ = nullptr;   // the object's address as its run-time type
    void (*throwAsStatic_)(void*) = nullptr;
    std::string (*text_)(const void*) = nullptr;
};

class MsgValue;

/// A type this library may keep inline in a payload value.
template <class T>
concept InlinePayload = std::is_class_v<T> && std::is_trivially_copyable_v<T> && sizeof(T) <= 16 &&
                        alignof(T) <= 8 && !std::same_as<T, MsgValue> && !std::same_as<T, std::string_view>;

/// A small plain value kept inline, with its type.
class MsgInline {
public:
    template <InlinePayload T>
    explicit MsgInline(const T& value)
        : type_(&typeid(T)), text_(&textOf<T>), equal_(&equalAs<T>) {
        std::memcpy(bytes_, &value, sizeof(T));
    }

    /// The value if it is exactly of type `T`, else null.
    template <class T>
    const T* As() const {
        return *type_ == typeid(T) ? std::launder(reinterpret_cast<const T*>(bytes_)) : nullptr;
    }
    const std::type_info& Type() const { return *type_; }
    /// The value's text form (its ToString(), else its qualified type name).
    std::string ToString() const { return text_(bytes_); }

    bool operator==(const MsgInline& other) const { return *type_ == *other.type_ && equal_(bytes_, other.bytes_); }

private:
    template <class T>
    static std::string textOf(const void* p) { return ToText(*static_cast<const T*>(p)); }
    template <class T>
    static bool equalAs(const void* a, const void* b) {
        if constexpr (std::equality_comparable<T>) return *static_cast<const T*>(a) == *static_cast<const T*>(b);
        else return std::memcmp(a, b, sizeof(T)) == 0;
    }

    alignas(8) unsigned char bytes_[16] = {};
    const std::type_info* type_;
    std::string (*text_)(const void*);
    bool (*equal_)(const void*, const void*);
};

/// A type-tagged payload value; see the file comment.
class MsgValue {
public:
    using Storage = std::variant<std::monostate, std::int32_t, std::int64_t, float, double, bool, std::string,
                                 MsgInline, MsgObject>;

    /// Null.
    MsgValue() = default;
    MsgValue(std::nullptr_t) {}
    MsgValue(std::int32_t v) : value_(v) {}
    MsgValue(std::int64_t v) : value_(v) {}
    MsgValue(float v) : value_(v) {}
    MsgValue(double v) : value_(v) {}
    MsgValue(bool v) : value_(v) {}
    MsgValue(std::string v) : value_(std::move(v)) {}
    MsgValue(std::string_view v) : value_(std::string(v)) {}
    /// A null C string stores null.
    MsgValue(const char* v) : value_(v ? Storage(std::in_place_type<std::string>, v) : Storage()) {}
    /// A small plain value of another type, kept inline.
    template <InlinePayload T>
    MsgValue(const T& v) : value_(std::in_place_type<MsgInline>, v) {}
    /// An object reference; a null pointer stores null.
    template <class T>
    MsgValue(std::shared_ptr<T> obj)
        : value_(obj ? Storage(std::in_place_type<MsgObject>, std::move(obj)) : Storage()) {}
    /// Raw pointers would silently become bools; hold objects by shared_ptr.
    template <class T>
    MsgValue(T*) = delete;

    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }

    /// The value if it is exactly of type `T` (a value type of the list
    /// above, or an inline value), else null.
    template <class T>
    const T* TryGet() const {
        if constexpr (InlinePayload<T>) {
            const MsgInline* inlined = std::get_if<MsgInline>(&value_);
            return inlined ? inlined->As<T>() : nullptr;
        } else {
            return std::get_if<T>(&value_);
        }
    }

    /// The object reference as `T`, or null (see the file comment).
    template <class T>
    std::shared_ptr<T> TryGetObject() const {
        const MsgObject* obj = std::get_if<MsgObject>(&value_);
        return obj ? obj->As<T>() : nullptr;
    }

    /// Simple name of the stored value's type: "Int32", "Int64", "Single",
    /// "Double", "Boolean", "String", "Vector2", ..., the object's short type
    /// name, or "null".
    std::string TypeName() const;

    /// Text form: invariant numbers, "True"/"False", the string itself,
    /// inline values and objects through ToText, null empty.
    std::string ToString() const;

    const Storage& Value() const { return value_; }

    bool operator==(const MsgValue& other) const { return value_ == other.value_; }

private:
    Storage value_;
};

/// Qualified name of a payload value type as the typed getters report it:
/// "System.Int32", "System.Single", "System.String", "Engine.Vector3", ...
/// and for an object type its dotted qualified name.
std::string PayloadTypeName(const std::type_info& type);

} // namespace Tech::Vesk::Msg
