#pragma once
// CSVDataUtils: turns the data lines of a CSVData table into records of a
// registered type (core/TypeRegistry.h), keyed by an id column. Each column
// whose name is a public field of the record type fills that field; the
// field's value type picks the typed getter (int, float, double, string).
//
//   auto items = CSVDataUtils::MakeScriptData(table, &Reflection::TypeOf<Item>(), 0, typeid(std::int32_t));
//   auto sword = std::static_pointer_cast<Item>(items->at(ScriptId(std::int32_t{7})));
//
// Problems with columns and lines are logged and skipped; only a missing
// or non-type record type aborts the mapping.

#include <any>
#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <variant>

#include "lite/core/TypeRegistry.h"
#include "lite/data/CSVData.h"

namespace Tech::Vesk::Client::Utils {

/// Describes one mapped field of a record type.
struct ScriptDataFieldDesc {
    std::string Name;                     ///< field name
    const std::type_info* Type = nullptr; ///< the field's value type
    int DataIndex = 0;                    ///< column index in the table
    int FieldIndex = 0;                   ///< index of the field in the record type
};

/// A record id: an int, float, double or string, compared by type first and
/// then by value, so the int 1 and the string "1" are different ids.
class ScriptId {
public:
    using Value = std::variant<std::int32_t, float, double, std::string>;

    explicit ScriptId(Value value) : value_(std::move(value)) {}

    const Value& Get() const { return value_; }
    /// The id's text form: invariant number or the string itself.
    std::string ToString() const;

    friend bool operator==(const ScriptId& a, const ScriptId& b) { return compare(a, b) == 0; }
    friend bool operator<(const ScriptId& a, const ScriptId& b) { return compare(a, b) < 0; }

private:
    // NaN equals NaN, as the ids of other builds do, so the order stays strict.
    static int compare(const ScriptId& a, const ScriptId& b);
    Value value_;
};

/// Records by id; each record is an object of the mapped type.
using ScriptDataMap = std::map<ScriptId, std::shared_ptr<void>>;

/// Static mapper from CSV data lines to records.
class CSVDataUtils {
public:
    /// Maps every data line to a record of `type`; none after the error
    /// "Data type is null" when `type` is null.
    static std::optional<ScriptDataMap> MakeScriptData(const Data::CSVData& csv,
                                                       const Reflection::TypeDescriptor* type, int idIndex,
                                                       const std::type_info& idType);
    /// The same for a type given as any object: it must hold a type
    /// descriptor pointer; empty (or a null descriptor) logs "Data type is
    /// null", anything else "Unknow data type : " + the held object's type name.
    static std::optional<ScriptDataMap> MakeScriptData(const Data::CSVData& csv, const std::any& type, int idIndex,
                                                       const std::type_info& idType);
    /// One record per data line, keyed by the id in column `idIndex` read as
    /// `idType`. Throws std::invalid_argument when `type` has no default constructor.
    static ScriptDataMap makeScriptData(const Data::CSVData& csv, const Reflection::TypeDescriptor& type,
                                        int idIndex, const std::type_info& idType);
    /// The cell read with the getter of `type` (int32, float, double, string);
    /// empty for a missing string cell and for any other type.
    static std::any getCSVValue(const Data::CSVData& csv, int x, int y, const std::type_info& type);
};

} // namespace Tech::Vesk::Client::Utils
