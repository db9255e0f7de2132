#pragma once
// PropsSaveData: typed save properties over a text source. Values are
// stored as their invariant text forms (PropsTextForms) under a property
// name; an unchanged value queues no write (unless its last write failed).
// Getters never throw: a missing value gives the type's zero value, a
// malformed one the zero value and the error line "Cannot convert property
// <name> from "<text>" to <type>", the type by the system's name for it
// ("Int32", "Byte", "Char": SystemTypeName without its namespace).
//
//   PropsSaveData props(std::make_shared<TextFilesSource>(dir, key));
//   props.SetInt("level", 5);
//   int level = props.GetInt("level");   // 5, before the file is written

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "lite/core/TypeName.h"
#include "lite/persist/Decimal.h"
#include "lite/persist/source/ATextSource.h"

namespace Tech::Vesk::Persist {

/// The source a PropsSaveData works on.
using TextSourcePtr = std::shared_ptr<Source::ATextSource>;

/// Typed property store over one text source. Main thread only.
class PropsSaveData {
public:
    /// Binds the store to `source` (which must not be null).
    explicit PropsSaveData(TextSourcePtr source);

    /// The source all operations go to.
    const TextSourcePtr& Source() const { return source_; }

    /// Whether the property is present.
    bool Has(std::string_view name) const;
    /// Stores `value` unless it equals the current one (two nones are equal)
    /// and has reached storage (Source's IsUnwritten is false).
    void SetValue(const std::string& name, const std::optional<std::string>& value);
    /// The stored text converted by `converter` (text → T, may throw); T{}
    /// for a missing or empty text, and after a failed conversion (logged).
    template <class T, class Converter>
    T GetValue(const std::string& name, Converter&& converter) const {
        const std::optional<std::string> text = source_->Get(name);
        if (!text || text->empty()) return T{};
        try {
            return converter(*text);
        } catch (...) {
            logConversionError(name, *text, SystemTypeName(typeid(T)), std::current_exception());
            return T{};
        }
    }
    /// Removes the property.
    void Delete(const std::string& name);

    void SetString(const std::string& name, const std::optional<std::string>& value) { SetValue(name, value); }
    void SetInt(const std::string& name, std::int32_t value);
    void SetLong(const std::string& name, std::int64_t value);
    void SetFloat(const std::string& name, float value);
    void SetDouble(const std::string& name, double value);
    void SetBool(const std::string& name, bool value);
    void SetDecimal(const std::string& name, const Decimal& value);
    void SetByte(const std::string& name, std::uint8_t value);
    void SetChar(const std::string& name, char16_t value);

    /// The stored text unconverted; none when missing.
    std::optional<std::string> GetString(const std::string& name) const;
    std::int32_t GetInt(const std::string& name) const;
    std::int64_t GetLong(const std::string& name) const;
    float GetFloat(const std::string& name) const;
    double GetDouble(const std::string& name) const;
    bool GetBool(const std::string& name) const;
    Decimal GetDecimal(const std::string& name) const;
    std::uint8_t GetByte(const std::string& name) const;
    char16_t GetChar(const std::string& name) const;

private:
    static void logConversionError(const std::string& name, const std::string& text, const std::string& typeName,
                                   const std::exception_ptr& error);

    TextSourcePtr source_;
};

} // namespace Tech::Vesk::Persist
