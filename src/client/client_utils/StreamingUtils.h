#pragma once
// StreamingUtils: reads files of the application package's data folder (the
// engine's streaming assets), which on Android sit inside the package
// archive and can only be read through web requests with "jar:" URLs.
// Asynchronous loads run as routine requests; GetBytes and GetText block the
// calling (main) thread until the read has ended. A read that fails makes
// one attempt, logs "Miss local resource...." at debug level and gives none.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lite/core/Delegate.h"

namespace Tech::Vesk::Client::Utils {

class StreamingUtils {
public:
    StreamingUtils() = delete;

    using TextCallback = Delegate<void(const std::optional<std::string>&)>;
    using BytesCallback = Delegate<void(const std::optional<std::vector<uint8_t>>&)>;
    using ProgressHandler = Delegate<void(float)>;

    /// The package data folder joined with `filename`.
    static std::string StreamingPath(std::string_view filename);
    /// A URL for the same file: on Android "jar:file://" + the path (unless it
    /// is a "jar:" path already), elsewhere "file://" + the path (unless it
    /// starts with "file://").
    static std::string StreamingURL(std::string_view filename);
    /// Reads the file's text; `callback` gets it, or none.
    static void LoadText(std::string filename, TextCallback callback, ProgressHandler handler = {});
    /// Reads the file's bytes; `callback` gets them, or none.
    static void LoadBytes(std::string filename, BytesCallback callback, ProgressHandler handler = {});
    /// The file's bytes, or none; blocks until read.
    static std::optional<std::vector<uint8_t>> GetBytes(std::string filename);
    /// The file's text, or none; blocks until read.
    static std::optional<std::string> GetText(std::string filename);
};

} // namespace Tech::Vesk::Client::Utils
