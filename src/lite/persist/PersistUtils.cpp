/*
 * Encodes texts into data file bytes, decodes and checks them, and moves them to and from disk.
 * Writing runs from WriteData to an atomic file replacement; reading loads the file and hands its
 * bytes to ReadData. Both directions share scramble, whose XOR undoes itself when given the same
 * name and key. Exceptions raised along the way are caught in the public methods, logged and
 * turned into none or false. ChangeDataKey chains a read and a write in memory without touching a
 * file.
 */
#include "lite/persist/PersistUtils.h"

#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>
#include <typeinfo>

#include "lite/core/Exception.h"
#include "lite/core/TypeName.h"
#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/StringUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"
#include "lite/persist/SaveFileNames.h"

namespace Tech::Vesk::Utils {

using Logger::Log;

namespace {

// Must match the four bytes that putInt32 and getInt32 handle, since it is also the offset at
// which the body starts.
constexpr std::size_t CheckSize = 4;

// A byte array as error lines show it: its text form, the type's name,
// never its bytes; none is the empty text.
std::string arrayText(const std::vector<std::uint8_t>& bytes) { return SystemTypeName(typeid(bytes)); }
// An empty key still prints the type's name, so an error line tells it from no key at all.
std::string keyText(const DataKey& key) { return key ? arrayText(*key) : std::string(); }

// Shifting an unsigned copy fixes the byte order whatever the machine's own: 0x01020304 is stored
// as 04 03 02 01, and getInt32 reverses this.
void putInt32(std::uint8_t* out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t getInt32(const std::uint8_t* in) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

// The data file `name` in `path`. Paths turn "\\" into a separator, so only
// one plain file name may be joined: a listed file named "..\\x" would
// otherwise reach "x" outside the directory.
std::string joinPath(const std::string& path, std::string_view name) {
    if (!Persist::detail::IsPlainFileName(name)) throw std::invalid_argument("not a plain file name");
    return IOUtils::Paths({path, std::string(name)});
}

} // namespace

// The name picks where in the key the XOR starts, so data must be read under the name it was
// written with. With a 3-byte key and a name hash of -7, off is 1 and the body bytes take key[1],
// key[2], key[0], key[1] and so on.
void PersistUtils::scramble(std::uint8_t* body, std::size_t size, std::string_view name,
                            const std::vector<std::uint8_t>& key) {
    // Guards the modulo below against a zero divisor. It runs before the loop, so an empty key
    // fails for an empty body too.
    if (key.empty()) throw std::invalid_argument("the data key is empty");
    const std::size_t m = key.size();
    const std::int64_t h = StringUtils::IntHash(name);
    // Taken in 64 bits because the lowest 32-bit value has no positive 32-bit counterpart.
    const auto off = static_cast<std::size_t>(std::llabs(h) % static_cast<std::int64_t>(m));
    for (std::size_t i = 0; i < size; ++i) body[i] ^= key[(off + i) % m];
}

std::optional<std::vector<std::uint8_t>> PersistUtils::WriteData(std::string_view name, std::string_view text,
                                                                 const DataKey& key) {
    try {
        // A broken UTF-8 sequence is stored as U+FFFD, as other builds do.
        const std::string body = TextEncoding::ValidUtf8(text);
        // The plain form has no check value, so its size is that of the body.
        if (!key) return std::vector<std::uint8_t>(body.begin(), body.end());
        std::vector<std::uint8_t> out(CheckSize + body.size());
        putInt32(out.data(), StringUtils::IntHash(text));
        std::copy(body.begin(), body.end(), out.begin() + CheckSize);
        // Starts past the check value, which stays as putInt32 wrote it and can be read back
        // without the key.
        scramble(out.data() + CheckSize, body.size(), name, *key);
        return out;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::Error(fmt::format("WriteData() error : {0}, name={1}, text={2}, key={3}", ExceptionMessage(error), name,
                               text, keyText(key)),
                   error);
        return std::nullopt;
    }
}

std::optional<std::string> PersistUtils::ReadData(std::vector<std::uint8_t>& bytes, std::string_view name,
                                                  const DataKey& key) {
    try {
        if (!key) return TextEncoding::DecodeUtf8(bytes);
        // Exactly 4 bytes pass: the body is then empty, and the check value has to equal the hash
        // of the empty text.
        if (bytes.size() < CheckSize)
            throw std::length_error(fmt::format("{} bytes are too few for the 4-byte check value", bytes.size()));
        // Changes the caller's buffer, and it stays changed even when the check fails. A second
        // keyed ReadData on the same buffer would XOR the body again, so keep a copy if the file
        // form is still needed.
        scramble(bytes.data() + CheckSize, bytes.size() - CheckSize, name, *key);
        std::string text = TextEncoding::DecodeUtf8(std::span(bytes).subspan(CheckSize));
        const std::int32_t stored = getInt32(bytes.data());
        const std::int32_t hash = StringUtils::IntHash(text);
        if (stored == hash) return text;
        Log::Error(fmt::format("Data check error {0} != {1}", hash, stored));
        return std::nullopt;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::Error(fmt::format("ReadData() error : {0}, name={1}, bytes={2}, key={3}", ExceptionMessage(error), name,
                               arrayText(bytes), keyText(key)),
                   error);
        return std::nullopt;
    }
}

std::optional<std::string> PersistUtils::ReadData(std::optional<std::vector<std::uint8_t>>& bytes,
                                                  std::string_view name, const DataKey& key) {
    // Absent bytes are not an error here: nothing is logged, unlike a failed decode.
    if (!bytes) return std::nullopt;
    return ReadData(*bytes, name, key);
}

bool PersistUtils::WriteDataFile(const std::string& path, std::string_view name, std::string_view text,
                                 const DataKey& key) {
    const std::optional<std::vector<std::uint8_t>> data = WriteData(name, text, key);
    // WriteData has already logged the reason, so no second line is added, and an existing file is
    // left untouched because encoding comes before any file access.
    if (!data) return false;
    // The DirectoryFlushError handler has to stay ahead of the catch-all; otherwise a write whose
    // data is in place would be reported as failed.
    try {
        const std::string file = joinPath(path, name);
        if (Log::DebugEnabled()) Log::Debug(fmt::format("({0} bytes) -> {1}", data->size(), file));
        // The directory is not created: a save directory that has gone away
        // is an error to report, not one to paper over.
        detail::ReplaceFile(file, {}, *data);
        return true;
    } catch (const detail::DirectoryFlushError& e) {
        // The rename has happened: the new value is what the file holds.
        Log::Warn(fmt::format("{0} : {1}, path={2}, name={3}", DirectoryFlushWarning, e.what(), path, name));
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::Error(fmt::format("Save data file error : {0}, path={1}, name={2}, text={3}, key={4}",
                               ExceptionMessage(error), path, name, text, keyText(key)),
                   error);
        return false;
    }
}

std::optional<std::string> PersistUtils::ReadDataFile(const std::string& path, std::string_view name,
                                                      const DataKey& key) {
    try {
        // Inside the try, so that a refused name ends as an error line and none, not as an
        // exception.
        const std::string file = joinPath(path, name);
        if (!detail::IsFile(file)) {
            Log::Error("Cannot find data : " + file);
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes = detail::ReadAll(file);
        // Checked before ReadData, which would also refuse the size, so that the log line can name
        // the file. Without a key even an empty file passes.
        if (key && bytes.size() < CheckSize) {
            Log::Error(fmt::format("Bad data size {0} : {1}", bytes.size(), file));
            return std::nullopt;
        }
        if (Log::DebugEnabled()) Log::Debug(fmt::format("({0} bytes) <- {1}", bytes.size(), file));
        // The buffer is local, so unscrambling it in place affects neither the file nor the
        // caller.
        return ReadData(bytes, name, key);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        Log::Error(fmt::format("Read data file error : {0}, path={1}, name={2}, key={3}", ExceptionMessage(error),
                               path, name, keyText(key)),
                   error);
        return std::nullopt;
    }
}

// Taking bytes by value gives ReadData a buffer of its own to unscramble, so a caller who passes a
// copy keeps the original. One name serves both steps, so the result is still bound to that name.
std::optional<std::vector<std::uint8_t>> PersistUtils::ChangeDataKey(std::optional<std::vector<std::uint8_t>> bytes,
                                                                     std::string_view name, const DataKey& oldKey,
                                                                     const DataKey& newKey) {
    if (!bytes) return std::nullopt;
    if (oldKey && bytes->size() < CheckSize) {
        Log::Error(fmt::format("Bad data size : {}", bytes->size()));
        return std::nullopt;
    }
    const std::optional<std::string> text = ReadData(*bytes, name, oldKey);
    // Stops before encoding: WriteData computes a new check value, which would make a text that
    // failed its check look valid.
    if (!text) return std::nullopt;
    return WriteData(name, *text, newKey);
}

} // namespace Tech::Vesk::Utils
