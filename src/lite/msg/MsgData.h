#pragma once
// MsgData: a message, that is a name plus an optional keyed payload. The
// sender creates it and hands it to each handler in turn; handlers may read
// and change the payload and IsCanceled, and later handlers see the changes.
//
//   MsgData msg("Score", "points", 30, "combo", true);
//   int points = msg.GetInt("points");
//   msg.SetData("bonus", 1.5f).SetData("who", "p1");
//
// A message without payload holds no storage at all. The payload is a small
// flat map in insertion order: messages carry a handful of keys, for which a
// linear search is cheaper than hashing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "lite/msg/MsgValue.h"

namespace Tech::Vesk::Msg {

/// A named message with a type-tagged payload.
class MsgData {
public:
    /// The dispatch key.
    std::string Name;
    /// Set by a listener to stop the remaining listeners of the current dispatch.
    bool IsCanceled = false;

    explicit MsgData(std::string msgName) : Name(std::move(msgName)) {}
    /// The pairs are stored in argument order, so a repeated key keeps its last value.
    MsgData(std::string msgName, std::string_view k1, MsgValue v1);
    MsgData(std::string msgName, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2);
    MsgData(std::string msgName, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
            std::string_view k3, MsgValue v3);
    MsgData(std::string msgName, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
            std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4);
    MsgData(std::string msgName, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
            std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4, std::string_view k5,
            MsgValue v5);

    /// Adds or replaces `propName`; returns this message for chaining.
    MsgData& SetData(std::string_view propName, MsgValue value);

    /// The stored value (possibly null). A missing key logs
    /// "MsgData(<Name>).<propName> not found" and gives null.
    MsgValue GetData(std::string_view propName) const;

    /// The value as exactly `T` (a payload value type), or as the object type
    /// `U` when `T` is std::shared_ptr<U>. Null or missing gives T's default;
    /// another type logs "MsgData(<Name>).<propName>'s type not <T>, real
    /// type : <stored>" and gives T's default.
    template <class T>
    T GetData(std::string_view propName) const;

    /// GetData<std::int32_t>.
    std::int32_t GetInt(std::string_view propName) const { return GetData<std::int32_t>(propName); }
    /// GetData<float>.
    float GetFloat(std::string_view propName) const { return GetData<float>(propName); }
    /// GetData<double>.
    double GetDouble(std::string_view propName) const { return GetData<double>(propName); }
    /// The string, or none when missing, null or not a string (logged as GetData<T> does).
    std::optional<std::string> GetString(std::string_view propName) const;

    /// Whether the key is present (a key holding null counts); false without payload.
    bool HasData(std::string_view propName) const { return find(propName) != nullptr; }

    /// Number of payload entries.
    std::size_t DataCount() const { return props_.size(); }

    /// "MsgData(<Name>[,<key>=<value>]...)"; a null value shows as nothing.
    std::string ToString() const;

private:
    using Entry = std::pair<std::string, MsgValue>;

    const MsgValue* find(std::string_view propName) const;
    // GetData's lookup: the stored value, or null after logging a missing key.
    const MsgValue* lookup(std::string_view propName) const;
    void reportType(std::string_view propName, const std::type_info& wanted, const MsgValue& value) const;

    // Empty (and unallocated) until the first SetData.
    std::vector<Entry> props_;
};

namespace detail {
template <class T> struct IsSharedObject : std::false_type {};
template <class T> struct IsSharedObject<std::shared_ptr<T>> : std::true_type {
    using Object = T;
};
} // namespace detail

template <class T>
T MsgData::GetData(std::string_view propName) const {
    const MsgValue* value = lookup(propName);
    if (!value || value->IsNull()) return T{};
    if constexpr (detail::IsSharedObject<T>::value) {
        using Object = typename detail::IsSharedObject<T>::Object;
        if (auto obj = value->TryGetObject<Object>()) return obj;
        reportType(propName, typeid(Object), *value);
        return T{};
    } else {
        if (const T* typed = value->TryGet<T>()) return *typed;
        reportType(propName, typeid(T), *value);
        return T{};
    }
}

} // namespace Tech::Vesk::Msg
