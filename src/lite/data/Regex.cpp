/*
 * Compiles a UTF-8 pattern once with PCRE2, prepares JIT code where that is available, and serves
 * searches from the result without changing it. The constructor either stores compiled code or
 * throws, so Search uses the code without a check, which also means that an object moved from must
 * not be searched. Each search takes its own match data, which lets threads share one object.
 */
#include "lite/data/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <stdexcept>

#include <fmt/format.h>

namespace Tech::Vesk::Data {

struct Regex::Code {
    pcre2_code* code = nullptr;
    ~Code() { pcre2_code_free(code); }
};

Regex::Regex(std::string_view pattern) : pattern_(pattern), code_(std::make_unique<Code>()) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(),
                                PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    if (!code_->code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::invalid_argument(fmt::format("Bad regular expression /{}/ : {} at offset {}", pattern_,
                                                reinterpret_cast<const char*>(message), offset));
    }
    // JIT is optional: where it is not available the interpreter serves.
    pcre2_jit_compile(code_->code, PCRE2_JIT_COMPLETE);
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// A start equal to the text's length is still tried, so an empty match at the very end can be
// found.
std::optional<RegexMatch> Regex::Search(std::string_view text, std::size_t start) const {
    if (start > text.size()) return std::nullopt;
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(code_->code, nullptr);
    if (!data) throw std::bad_alloc();
    // Passing the whole text with an offset, rather than only its tail, lets lookbehinds and ^
    // take account of what stands before start.
    const int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0, data,
                               nullptr);
    std::optional<RegexMatch> match;
    if (rc >= 0) {
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        // \K in a lookahead can put the end before the start; such a match is empty.
        const std::size_t begin = ovector[0];
        const std::size_t end = ovector[1] < begin ? begin : ovector[1];
        match = RegexMatch{begin, end - begin};
    }
    // Freed before the throw below, since no owner would release it.
    pcre2_match_data_free(data);
    if (rc < 0 && rc != PCRE2_ERROR_NOMATCH)
        throw std::runtime_error(fmt::format("Regular expression /{}/ failed with code {}", pattern_, rc));
    return match;
}

} // namespace Tech::Vesk::Data
