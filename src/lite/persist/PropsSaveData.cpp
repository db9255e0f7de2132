#include "lite/persist/PropsSaveData.h"

#include <fmt/format.h>

#include <stdexcept>

#include "lite/log/Log.h"
#include "lite/persist/PropsTextForms.h"

namespace Tech::Vesk::Persist {

using Logger::Log;

PropsSaveData::PropsSaveData(TextSourcePtr source) : source_(std::move(source)) {
    if (!source_) throw std::invalid_argument("PropsSaveData needs a text source, not null");
}

bool PropsSaveData::Has(std::string_view name) const { return source_->Has(name); }

void PropsSaveData::SetValue(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        source_->SetText(name, *value);
        return;
    }
    // None equals a missing value; for a present one Create logs the refusal.
    if (source_->Find(name)) source_->Create(name, value);
}

void PropsSaveData::Delete(const std::string& name) { source_->Delete(name); }

namespace {

// An integer's text in a buffer of its own, without a string.
std::string_view view(const fmt::format_int& text) { return {text.data(), text.size()}; }

} // namespace

// Integers through fmt::format_int, which formats without parsing a format
// string, straight into the source: less code to run, and so to fetch, on a
// cold call, and no temporary text.
void PropsSaveData::SetInt(const std::string& name, std::int32_t value) {
    source_->SetText(name, view(fmt::format_int(value)));
}
void PropsSaveData::SetLong(const std::string& name, std::int64_t value) {
    source_->SetText(name, view(fmt::format_int(value)));
}
void PropsSaveData::SetFloat(const std::string& name, float value) { SetValue(name, PropsTextForms::FloatText(value)); }
void PropsSaveData::SetDouble(const std::string& name, double value) {
    SetValue(name, PropsTextForms::DoubleText(value));
}
void PropsSaveData::SetBool(const std::string& name, bool value) { SetValue(name, PropsTextForms::BoolText(value)); }
void PropsSaveData::SetDecimal(const std::string& name, const Decimal& value) { SetValue(name, value.ToString()); }
void PropsSaveData::SetByte(const std::string& name, std::uint8_t value) {
    source_->SetText(name, view(fmt::format_int(static_cast<unsigned>(value))));
}
void PropsSaveData::SetChar(const std::string& name, char16_t value) { SetValue(name, PropsTextForms::CharText(value)); }

std::optional<std::string> PropsSaveData::GetString(const std::string& name) const { return source_->Get(name); }

std::int32_t PropsSaveData::GetInt(const std::string& name) const {
    return GetValue<std::int32_t>(name, PropsTextForms::ParseInt);
}
std::int64_t PropsSaveData::GetLong(const std::string& name) const {
    return GetValue<std::int64_t>(name, PropsTextForms::ParseLong);
}
float PropsSaveData::GetFloat(const std::string& name) const { return GetValue<float>(name, PropsTextForms::ParseFloat); }
double PropsSaveData::GetDouble(const std::string& name) const {
    return GetValue<double>(name, PropsTextForms::ParseDouble);
}
bool PropsSaveData::GetBool(const std::string& name) const { return GetValue<bool>(name, PropsTextForms::ParseBool); }
Decimal PropsSaveData::GetDecimal(const std::string& name) const { return GetValue<Decimal>(name, Decimal::Parse); }
std::uint8_t PropsSaveData::GetByte(const std::string& name) const {
    return GetValue<std::uint8_t>(name, PropsTextForms::ParseByte);
}
char16_t PropsSaveData::GetChar(const std::string& name) const {
    return GetValue<char16_t>(name, PropsTextForms::ParseChar);
}

void PropsSaveData::logConversionError(const std::string& name, const std::string& text, const std::string& typeName,
                                       const std::exception_ptr& error) {
    // The type's name without its namespace, as the system's texts name T.
    const std::string_view shortName = std::string_view(typeName).substr(typeName.rfind('.') + 1);
    Log::Error(fmt::format("Cannot convert property {0} from \"{1}\" to {2}", name, text, shortName), error);
}

} // namespace Tech::Vesk::Persist
