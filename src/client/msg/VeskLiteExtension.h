#pragma once
// VeskLiteExtension: payload getters for the vector types, beside MsgData's
// own typed getters. Each one reads the value of exactly its vector type;
// null or missing gives the zero vector, another type is logged as
// "Property \"<key>\" in <Name> messgae not a Vector3, real type : <type>"
// (with the getter's own type name) and also gives the zero vector.

#include <string_view>

#include "client/core/Vectors.h"
#include "lite/msg/MsgData.h"

namespace Tech::Vesk::Msg {

/// Static vector getters for message payloads.
class VeskLiteExtension {
public:
    VeskLiteExtension() = delete;

    static Vector3 GetVector3(const MsgData& msg, std::string_view propName);
    static Vector2 GetVector2(const MsgData& msg, std::string_view propName);
    static Vector2Int GetVector2Int(const MsgData& msg, std::string_view propName);
    static Vector3Int GetVector3Int(const MsgData& msg, std::string_view propName);
};

} // namespace Tech::Vesk::Msg
