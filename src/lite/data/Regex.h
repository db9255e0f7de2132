#pragma once
// Regex: a compiled regular expression (PCRE2) over UTF-8 text. \s, \w and
// \d take their Unicode meaning, as the patterns written for other builds
// of the system expect; text that is not valid UTF-8 never fails a search.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Tech::Vesk::Data {

/// One match: byte offset and byte length in the searched text.
struct RegexMatch {
    std::size_t Pos = 0;
    std::size_t Length = 0;
};

/// An immutable compiled pattern; searches may run on any thread.
class Regex {
public:
    /// Compiles `pattern`; a pattern that does not compile throws
    /// std::invalid_argument naming the pattern, the reason and the offset.
    explicit Regex(std::string_view pattern);
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;

    /// The pattern text.
    const std::string& Pattern() const { return pattern_; }
    /// The first match in `text` at or after byte `start`; none when there is none.
    std::optional<RegexMatch> Search(std::string_view text, std::size_t start = 0) const;
    /// Whether `text` has a match anywhere.
    bool IsMatch(std::string_view text) const { return Search(text).has_value(); }

private:
    struct Code;
    std::string pattern_;
    std::unique_ptr<Code> code_;
};

} // namespace Tech::Vesk::Data
