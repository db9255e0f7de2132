#pragma once
// ClientUtils: files and folders under the application's writable data
// folder (file names are relative to it), player preferences, and reads of
// such files as routine web requests. Main thread only; file access goes
// through IOUtils, the routine reads through WebUtils.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "client/net/WebUtils.h"

namespace Tech::Vesk::Client::Utils {

class ClientUtils {
public:
    ClientUtils() = delete;

    /// The data folder for an empty name, else IOUtils::Paths of the data
    /// folder and `filename`.
    static std::string ClientDataPath(std::string_view filename = {});
    static bool ExistFile(std::string_view filename);
    static bool ExistDirectory(std::string_view filename);
    /// Creates the folder (and its parents) when it is missing: debug
    /// "Create directory : " + full path; a failure is the error "Create
    /// directory error : " + path.
    static void CreateDirectory(std::string_view path);
    /// Deletes the folder with everything in it when it exists: debug
    /// "Delete directory : " + full path; a failure is the error "Delete
    /// directory error : " + path.
    static void DeleteDirectory(std::string_view path);
    /// Debug "[Delete]" + full path, then deletes the file when it exists;
    /// a failure is the error "Delete file error : " + full path.
    static void Delete(std::string_view filename);
    /// Debug "[Read]" + full path; none when the file is missing, else its
    /// text (a UTF-8, UTF-16 or UTF-32 byte order mark honoured). A read
    /// error is thrown to the caller.
    static std::optional<std::string> ReadTextFile(std::string_view filename);
    /// Debug "[Read]" + full path; none when the file is missing, else its
    /// bytes. A read error is thrown to the caller.
    static std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view filename);
    /// Replaces the file (atomically, its folder made when missing) with the
    /// text as UTF-8 without a byte order mark: debug "[Write]" + full path
    /// + " size : " + the length in characters (UTF-16 units). Empty text
    /// is refused with the error "File data is empty : " + full path; a
    /// failure is the error "Write text file error : " + full path.
    static void WriteTextFile(std::string_view filename, std::string_view text);
    /// The same with bytes ("File data is empty : ", "Write file error : "),
    /// the size in bytes.
    static void WriteFile(std::string_view filename, std::span<const std::uint8_t> data);
    /// The player-preference string of `key`; none when the key is absent
    /// (and "" when it holds a number).
    static std::optional<std::string> ReadPrefs(std::string_view key);
    /// Stores the string under `key` and saves the preferences at once.
    static void WritePrefs(std::string_view key, std::string_view text);

    /// Reads the file as a routine request (Net::WebUtils::GetText) of
    /// "file://" + its full path; `callback` gets the text, or none when it
    /// cannot be read. A failing callback is the error "GetText Callback
    /// Error : " + filename.
    static void LoadText(std::string_view filename, Net::WebUtils::TextCallback callback,
                         Net::WebUtils::ProgressHandler handler = {});
    /// The same for the bytes (GetBytes; "file://" put before the path
    /// unless it starts with "file:"); a failing callback is the error
    /// "GetBytes Callback Error : " + filename.
    static void LoadBytes(std::string_view filename, Net::WebUtils::BytesCallback callback,
                          Net::WebUtils::ProgressHandler handler = {});
};

} // namespace Tech::Vesk::Client::Utils
