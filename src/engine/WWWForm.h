#pragma once
// The fields of a form that a web request posts, sent as the body of an
// "application/x-www-form-urlencoded" POST. A plain value; any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

/// Form fields in the order they were added.
class WWWForm {
public:
    /// Appends a field; a name may repeat.
    void AddField(std::string_view name, std::string_view value);

    /// The fields as added.
    const std::vector<std::pair<std::string, std::string>>& fields() const noexcept { return fields_; }
    /// The request body: "name=value" pairs joined with "&", each side
    /// escaped by EscapeFormText. Empty for a form without fields.
    std::vector<uint8_t> data() const;
    /// "application/x-www-form-urlencoded".
    static constexpr std::string_view contentType() { return "application/x-www-form-urlencoded"; }

    /// Form escaping of UTF-8 text: letters, digits and - _ . ! * ( ) stay,
    /// a space becomes "+", every other byte "%" and two upper-case hex digits.
    static std::string EscapeFormText(std::string_view text);

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

} // namespace Engine
