#pragma once
// I18nTexts: key -> text entries that keep the order in which their keys
// were first added (replacing a text keeps its place).

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tech::Vesk::I18n {

/// Insertion-ordered map of localisation texts.
class I18nTexts {
public:
    /// Stores `text` under `key`; true when it replaced an earlier text.
    bool Set(std::string_view key, std::string text);
    /// The text of `key`, or null.
    const std::string* Find(std::string_view key) const;
    /// The keys in the order they were first added.
    std::vector<std::string> Keys() const;
    /// The entries in the order their keys were first added.
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
    std::map<std::string, std::size_t, std::less<>> index_;
};

} // namespace Tech::Vesk::I18n
