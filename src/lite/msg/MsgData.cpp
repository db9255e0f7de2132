/*
 * Stores a message's values as name and value entries and reads them back by name. The
 * constructors chain, each adding one more pair through SetData, so building and later changes
 * follow the same path. GetData and GetString read through lookup, which logs a missing name, and
 * reportType logs a value of the wrong type; the caller then gets an empty result.
 */
#include "lite/msg/MsgData.h"

#include "lite/log/Log.h"

namespace Tech::Vesk::Msg {

using Logger::Log;

MsgData::MsgData(std::string msgName, std::string_view k1, MsgValue v1) : Name(std::move(msgName)) {
    SetData(k1, std::move(v1));
}

MsgData::MsgData(std::string msgName, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2)
    : MsgData(std::move(msgName), k1, std::move(v1)) {
    // The delegated constructor has already stored k1, so if k2 equals it, v2 replaces v1 and one
    // entry remains.
    SetData(k2, std::move(v2));
}

MsgData::MsgData(std::string msgName, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                 std::string_view k3, MsgValue v3)
    : MsgData(std::move(msgName), k1, std::move(v1), k2, std::move(v2)) {
    SetData(k3, std::move(v3));
}

MsgData::MsgData(std::string msgName, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                 std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4)
    : MsgData(std::move(msgName), k1, std::move(v1), k2, std::move(v2), k3, std::move(v3)) {
    SetData(k4, std::move(v4));
}

MsgData::MsgData(std::string msgName, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                 std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4, std::string_view k5,
                 MsgValue v5)
    : MsgData(std::move(msgName), k1, std::move(v1), k2, std::move(v2), k3, std::move(v3), k4, std::move(v4)) {
    SetData(k5, std::move(v5));
}

// Keeps names unique. A replaced value stays at its position and a new name goes to the end, which
// fixes the order ToString prints.
MsgData& MsgData::SetData(std::string_view propName, MsgValue value) {
    for (Entry& entry : props_) {
        if (entry.first == propName) {
            entry.second = std::move(value);
            return *this;
        }
    }
    props_.emplace_back(std::string(propName), std::move(value));
    return *this;
}

// Silent search: null means the name is absent, whereas a stored null value still returns a
// pointer.
const MsgValue* MsgData::find(std::string_view propName) const {
    for (const Entry& entry : props_)
        if (entry.first == propName) return &entry.second;
    return nullptr;
}

// Same result as find, but an absent name is also logged as an error.
const MsgValue* MsgData::lookup(std::string_view propName) const {
    const MsgValue* value = find(propName);
    if (!value) {
        std::string text = "MsgData(";
        text += Name;
        text += ").";
        text += propName;
        text += " not found";
        Log::Error(text);
    }
    return value;
}

MsgValue MsgData::GetData(std::string_view propName) const {
    const MsgValue* value = lookup(propName);
    return value ? *value : MsgValue();
}

std::optional<std::string> MsgData::GetString(std::string_view propName) const {
    const MsgValue* value = lookup(propName);
    // A stored null counts as no string and is not a type error; an absent name was already logged
    // by lookup.
    if (!value || value->IsNull()) return std::nullopt;
    if (const std::string* text = value->TryGet<std::string>()) return *text;
    reportType(propName, typeid(std::string), *value);
    return std::nullopt;
}

// Logs both the wanted and the stored type, so a mismatch can be traced to the sender or the
// reader.
void MsgData::reportType(std::string_view propName, const std::type_info& wanted, const MsgValue& value) const {
    std::string text = "MsgData(";
    text += Name;
    text += ").";
    text += propName;
    text += "'s type not ";
    text += PayloadTypeName(wanted);
    text += ", real type : ";
    text += value.TypeName();
    Log::Error(text);
}

// Each entry adds ",name=value" in stored order; a message named N without entries gives
// "MsgData(N)".
std::string MsgData::ToString() const {
    std::string text = "MsgData(";
    text += Name;
    for (const Entry& entry : props_) {
        text += ',';
        text += entry.first;
        text += '=';
        text += entry.second.ToString();
    }
    text += ')';
    return text;
}

} // namespace Tech::Vesk::Msg
