/*
 * Reads vectors from message payloads through one template, getVector, which the four public
 * getters call with their type and its name for the error text. No getter reports failure to its
 * caller: a zero vector may be a real value or a fallback.
 */
#include "client/msg/VeskLiteExtension.h"

#include <string>

#include "lite/log/Log.h"

namespace Tech::Vesk::Msg {

namespace {

template <class V>
V getVector(const MsgData& msg, std::string_view propName, std::string_view typeName) {
    MsgValue value = msg.GetData(propName);
    // Tested before the type, so an absent property stays silent and only a wrong type is logged.
    if (value.IsNull()) return V{};
    // Returns a copy, independent of the local value.
    if (const V* vector = value.TryGet<V>()) return *vector;
    std::string text = "Property \"";
    text += propName;
    text += "\" in ";
    text += msg.Name;
    text += " messgae not a ";
    text += typeName;
    text += ", real type : ";
    text += value.TypeName();
    Logger::Log::Error(text);
    return V{};
}

} // namespace

Vector3 VeskLiteExtension::GetVector3(const MsgData& msg, std::string_view propName) {
    return getVector<Vector3>(msg, propName, "Vector3");
}

Vector2 VeskLiteExtension::GetVector2(const MsgData& msg, std::string_view propName) {
    return getVector<Vector2>(msg, propName, "Vector2");
}

Vector2Int VeskLiteExtension::GetVector2Int(const MsgData& msg, std::string_view propName) {
    return getVector<Vector2Int>(msg, propName, "Vector2Int");
}

Vector3Int VeskLiteExtension::GetVector3Int(const MsgData& msg, std::string_view propName) {
    return getVector<Vector3Int>(msg, propName, "Vector3Int");
}

} // namespace Tech::Vesk::Msg
