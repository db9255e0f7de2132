/*
 * Builds a map from id to record out of a CSV table, using runtime type descriptions to match
 * columns with fields. Both MakeScriptData overloads lead to makeScriptData: one unwraps a
 * descriptor pointer from a std::any, the other stops a null descriptor. makeScriptData resolves
 * the columns once, then reads cells through getCSVValue for the fields and the id alike. The
 * ScriptId ordering defined here decides which ids the map treats as the same.
 */
#include "lite/data/CSVDataUtils.h"

#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "lite/core/Text.h"
#include "lite/core/TypeName.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Utils {

using Logger::Log;

namespace {

template <class N>
int compareNumbers(N a, N b) {
    // NaN equals NaN and sorts after every number. With plain < alone, NaN would compare as equal
    // to each number, and the map's ordering would break.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) == std::isnan(b) ? 0 : (std::isnan(a) ? 1 : -1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The pointer form of any_cast yields null unless the held type matches exactly, so an empty value
// falls through to nullopt, which the caller takes as a missing id.
std::optional<ScriptId> toId(const std::any& value) {
    if (const auto* i = std::any_cast<std::int32_t>(&value)) return ScriptId(*i);
    if (const auto* f = std::any_cast<float>(&value)) return ScriptId(*f);
    if (const auto* d = std::any_cast<double>(&value)) return ScriptId(*d);
    if (const auto* s = std::any_cast<std::string>(&value)) return ScriptId(*s);
    return std::nullopt;
}

} // namespace

std::string ScriptId::ToString() const {
    return std::visit([](const auto& v) { return ToText(v); }, value_);
}

int ScriptId::compare(const ScriptId& a, const ScriptId& b) {
    // The variant index ranks the types: int32, float, double, string. The int 9 therefore sorts
    // before the string "1", and the std::get calls below can rely on both sides holding the same
    // type.
    if (a.value_.index() != b.value_.index()) return a.value_.index() < b.value_.index() ? -1 : 1;
    switch (a.value_.index()) {
    case 0: {
        const auto x = std::get<0>(a.value_), y = std::get<0>(b.value_);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case 1:
        return compareNumbers(std::get<1>(a.value_), std::get<1>(b.value_));
    case 2:
        return compareNumbers(std::get<2>(a.value_), std::get<2>(b.value_));
    default: {
        const int c = std::get<3>(a.value_).compare(std::get<3>(b.value_));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

std::optional<ScriptDataMap> CSVDataUtils::MakeScriptData(const Data::CSVData& csv,
                                                          const Reflection::TypeDescriptor* type, int idIndex,
                                                          const std::type_info& idType) {
    if (!type) {
        Log::Error("Data type is null");
        return std::nullopt;
    }
    return makeScriptData(csv, *type, idIndex, idType);
}

std::optional<ScriptDataMap> CSVDataUtils::MakeScriptData(const Data::CSVData& csv, const std::any& type,
                                                          int idIndex, const std::type_info& idType) {
    if (!type.has_value())
        return MakeScriptData(csv, static_cast<const Reflection::TypeDescriptor*>(nullptr), idIndex, idType);
    // any_cast does not add const, so pointers to const and non-const descriptors need separate
    // tests.
    if (const auto* held = std::any_cast<const Reflection::TypeDescriptor*>(&type))
        return MakeScriptData(csv, *held, idIndex, idType);
    if (const auto* held = std::any_cast<Reflection::TypeDescriptor*>(&type))
        return MakeScriptData(csv, *held, idIndex, idType);
    Log::Error("Unknow data type : " + ShortName(type.type()));
    return std::nullopt;
}

ScriptDataMap CSVDataUtils::makeScriptData(const Data::CSVData& csv, const Reflection::TypeDescriptor& type,
                                           int idIndex, const std::type_info& idType) {
    // Column index and target field, resolved once so that the line loop does no name lookups.
    // Columns without a field are left out.
    std::vector<std::pair<int, const Reflection::Member*>> mapped;
    for (const std::string& column : csv.ColumnsName()) {
        const Reflection::Member* field = type.FindField(column);
        if (!field) {
            Log::Error("Cannot find field " + column + " in ScriptType : " + type.QualifiedName());
            continue;
        }
        mapped.emplace_back(csv.Columns().find(column)->second, field);
    }

    // Checked before the loop, so a type that cannot be created throws even for a table without
    // data lines.
    if (!type.CanCreate())
        throw std::invalid_argument("Cannot create records of " + type.QualifiedName() + " : no default constructor");
    ScriptDataMap result;
    for (int i = 0; i < csv.Length(); ++i) {
        std::shared_ptr<void> record = type.CreateObject();
        const Reflection::ObjectRef ref(type, record.get());
        for (const auto& [column, field] : mapped) field->Set(ref, getCSVValue(csv, i, column, field->ValueType()));
        // The id is read apart from the fields, so its column need not match one. An idType that
        // getCSVValue does not support makes every line count as having no id.
        const std::optional<ScriptId> id = toId(getCSVValue(csv, i, idIndex, idType));
        if (!id) {
            Log::Debug(type.QualifiedName() + " ID is null at line : " + ToText(i));
            continue;
        }
        // try_emplace copies the pointer, so `record` is still usable when the id already exists.
        // The last line wins: if two lines have id 7, the map keeps one entry holding the second
        // record.
        auto [it, added] = result.try_emplace(*id, record);
        if (!added) {
            Log::Error("Repeated " + type.QualifiedName() + " ID : " + id->ToString() + " at line " + ToText(i));
            it->second = std::move(record);
        }
    }
    return result;
}

// Here x is the data line and y the column.
std::any CSVDataUtils::getCSVValue(const Data::CSVData& csv, int x, int y, const std::type_info& type) {
    if (type == typeid(std::int32_t)) return csv.GetInt(x, y);
    if (type == typeid(float)) return csv.GetFloat(x, y);
    if (type == typeid(double)) return csv.GetDouble(x, y);
    if (type == typeid(std::string)) {
        std::optional<std::string> value = csv.GetString(x, y);
        // The optional is unwrapped because an any holding an empty optional would not count as
        // empty in toId.
        return value ? std::any(std::move(*value)) : std::any();
    }
    return {};
}

} // namespace Tech::Vesk::Client::Utils
