/*
 * Cuts fuzz input into numbers and parts, stops the process on a failed expectation, and captures
 * log messages for a target to examine. The reader hands out views into the caller's buffer, which
 * must outlive them. A single log appender is installed by LLVMFuzzerInitialize, which libFuzzer
 * calls before the first input, and LogLines switches its recording on and off. As all LogLines
 * share that one buffer, starting a second while the first lives clears what the first had
 * gathered.
 */
#include "common/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Fuzz {

std::uint8_t FuzzInput::Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
}

// Int(0, 9) has a span of 10, so byte 23 gives 3; used-up input gives `lo`. `hi` must not be below
// `lo`, as hi = lo - 1 makes the span 0 and the remainder undefined. One byte reaches at most 256
// values.
int FuzzInput::Int(int lo, int hi) {
    const auto span = static_cast<unsigned>(hi - lo) + 1u;
    return lo + static_cast<int>(Byte() % span);
}

std::uint64_t FuzzInput::Bits(int n) {
    std::uint64_t value = 0;
    // Bytes 01 02 give 0x0201. The cast widens before the shift, and `n` may be at most 8, since
    // shifting by 64 is undefined.
    for (int i = 0; i < n; ++i) value |= static_cast<std::uint64_t>(Byte()) << (8 * i);
    return value;
}

// Two separators in a row yield an empty part, while one at the very end leaves the reader empty
// with no further part.
std::string_view FuzzInput::Part() {
    const std::size_t end = rest_.find(PartSeparator);
    const std::string_view part = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return part;
}

std::string_view FuzzInput::Rest() {
    const std::string_view rest = rest_;
    rest_ = {};
    return rest;
}

void Check(bool ok, std::string_view what) {
    if (ok) return;
    // The length is passed along because a string_view need not end in a null byte.
    std::fprintf(stderr, "Fuzz oracle failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
    std::abort();
}

std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    for (char c : bytes) {
        // A plain char may be negative, which would be formatted with a minus sign instead of as
        // an octal byte.
        const auto b = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (b >= 0x20 && b < 0x7F) {
            out += c;
        } else {
            // Three octal digits never swallow a following digit, as \x would.
            out += fmt::format("\\{:03o}", b);
        }
    }
    return out + "\"";
}

std::string Quoted(std::span<const std::uint8_t> bytes) { return Quoted(TextOf(bytes)); }

const std::string& FreshScratchDir() {
    // Worked out once per process; the process id keeps fuzzers running side by side out of each
    // other's files.
    static const std::string dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        const fs::path root = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
        return (root / fmt::format("vesk-fuzz-{}", ::getpid())).string();
    }();
    // Errors in removing are ignored, but create_directories throws when it fails.
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    return dir;
}

namespace {

// The one appender of every target: it composes nothing and keeps the
// messages only while a LogLines lives.
struct FuzzLog : Logger::ILogAppender {
    bool keeping = false;
    std::vector<std::string> messages;
    void Record(Logger::VeskLogType, std::string_view msg, const std::exception_ptr&) override {
        if (keeping) messages.emplace_back(msg);
    }
};

const std::shared_ptr<FuzzLog>& fuzzLogPointer() {
    static const auto log = std::make_shared<FuzzLog>();
    return log;
}

FuzzLog& fuzzLog() { return *fuzzLogPointer(); }

} // namespace

LogLines::LogLines() {
    fuzzLog().messages.clear();
    fuzzLog().keeping = true;
}

LogLines::~LogLines() {
    fuzzLog().keeping = false;
    fuzzLog().messages.clear();
}

int LogLines::Count(std::string_view prefix) const {
    int n = 0;
    for (const std::string& m : fuzzLog().messages) n += m.starts_with(prefix) ? 1 : 0;
    return n;
}

const std::vector<std::string>& LogLines::Messages() const { return fuzzLog().messages; }

std::vector<std::uint8_t> BytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string_view TextOf(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace Tech::Vesk::Fuzz

// Every target runs with a log that composes its texts (all levels stay
// enabled, so the code that builds them is fuzzed too) and writes nothing:
// the one sink of LogLines, installed once.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Tech::Vesk::Logger::Log::SetAppender(Tech::Vesk::Fuzz::fuzzLogPointer());
    return 0;
}
