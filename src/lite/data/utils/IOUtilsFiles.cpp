// IOUtils: whole-file reads and writes (object serialisation, through
// nlohmann::json, is in BoundedJson.cpp).
#include <fmt/format.h>

#include "lite/core/Exception.h"
#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IORetry.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {

using Logger::Log;

namespace {

// Views the text's bytes without copying them, so the span is valid no longer than the text behind
// it.
std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

std::optional<std::string> IOUtils::ReadTextFile(const std::string& filename, bool bom) {
    if (Log::DebugEnabled()) Log::Debug("[read] " + filename);
    try {
        // There is no existence check beforehand: a missing file fails in ReadAll and takes the
        // same logged path as a read or decoding error.
        return TextEncoding::DecodeMarked(detail::ReadAll(filename), bom);
    } catch (...) {
        Log::Error("Read text file error : " + filename, std::current_exception());
        return std::nullopt;
    }
}

std::optional<std::vector<std::uint8_t>> IOUtils::ReadFile(const std::string& filename) {
    if (filename.empty() || !detail::IsFile(filename)) return std::nullopt;
    if (Log::DebugEnabled()) Log::Debug("[read] " + detail::FullName(filename));
    // Stands outside any try block, so an error, also from a file that vanished after the check,
    // reaches the caller.
    return detail::ReadAll(filename);
}

// The shared end of both write methods. Prefix and data stay separate so that a byte order mark
// needs no joined copy of the content. If the directory cannot be created, CreateDir has logged it
// and `errorText` is not used.
bool IOUtils::writeBytes(const std::string& filename, std::span<const std::uint8_t> prefix,
                         std::span<const std::uint8_t> data, const char* errorText) {
    if (!CreateDir(detail::DirectoryOf(filename).string())) return false;
    try {
        // Each attempt passes the full prefix and data again, so a retry does not continue a
        // half-done write.
        detail::try3([&] { detail::ReplaceFile(filename, prefix, data); });
        return true;
    } catch (...) {
        Log::Error(errorText + filename, std::current_exception());
        return false;
    }
}

bool IOUtils::WriteTextFile(const std::string& filename, std::string_view text, bool bom) {
    // The logged count differs from the bytes written: "a" followed by U+1F600 is 3 UTF-16 units
    // but 5 bytes.
    if (Log::DebugEnabled())
        Log::Debug(fmt::format("[write] {0}, {1} characters", filename, TextEncoding::Utf16Length(text)));
    // The text is not searched for a mark of its own; `bom` just decides whether the prefix is BOM
    // or empty.
    return writeBytes(filename, bom ? std::span<const std::uint8_t>(BOM) : std::span<const std::uint8_t>(),
                      bytesOf(text), "Write text file error : ");
}

bool IOUtils::WriteFile(const std::string& filename, std::span<const std::uint8_t> data) {
    if (Log::DebugEnabled()) Log::Debug(fmt::format("[write] {0}, {1} bytes", filename, data.size()));
    return writeBytes(filename, {}, data, "Write file error : ");
}

} // namespace Tech::Vesk::Utils
