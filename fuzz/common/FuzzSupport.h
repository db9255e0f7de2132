#pragma once
// What every fuzz target shares: a reader that splits the fuzzer's bytes
// into parts, the oracle check that stops the run with a readable message,
// a quiet log, and a scratch directory for targets that work on files.
//
// Inputs with several parts separate them with the byte 0x1E (the ASCII
// record separator), which the texts under test hardly ever hold, so that
// hand-written seeds stay readable and mutations keep the parts apart.
// Small control values come from the front of a part or of the input.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tech::Vesk::Fuzz {

/// The byte between the parts of an input.
inline constexpr char PartSeparator = '\x1e';

/// A forward reader over one fuzz input.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size)
        : rest_(reinterpret_cast<const char*>(data), size) {}
    explicit FuzzInput(std::string_view text) : rest_(text) {}

    /// The next byte; 0 once the input is used up.
    std::uint8_t Byte();
    /// The next byte's low bit.
    bool Bool() { return (Byte() & 1) != 0; }
    /// A value in lo .. hi (inclusive) from the next byte.
    int Int(int lo, int hi);
    /// The next `n` bytes read as a little-endian unsigned number (missing bytes are 0).
    std::uint64_t Bits(int n);
    /// Everything up to the next separator (which is consumed), or the rest.
    std::string_view Part();
    /// Everything not read yet.
    std::string_view Rest();
    bool Empty() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

/// Stops the run when `ok` is false: prints "Fuzz oracle failed: " + `what`
/// and aborts, so the fuzzer keeps the input that did it.
void Check(bool ok, std::string_view what);

/// `bytes` as a C string literal ("a\x00\n"), for oracle messages.
std::string Quoted(std::string_view bytes);
std::string Quoted(std::span<const std::uint8_t> bytes);

/// A fresh, empty directory of this process for the current input: the
/// same path every time, emptied on each call. Under $TMPDIR (or /tmp).
const std::string& FreshScratchDir();

/// Keeps the log's message texts while it lives (the log is quiet again
/// after). One sink, installed at start, serves every input: the log keeps
/// every appender list it ever had, so a sink per input would pile up.
class LogLines {
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    /// Number of messages so far that begin with `prefix`.
    int Count(std::string_view prefix) const;
    /// The messages so far, oldest first.
    const std::vector<std::string>& Messages() const;
};

/// Bytes of a text, and a text of bytes.
std::vector<std::uint8_t> BytesOf(std::string_view text);
std::string_view TextOf(std::span<const std::uint8_t> bytes);

} // namespace Tech::Vesk::Fuzz
