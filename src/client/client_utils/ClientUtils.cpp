/*
 * Turns names relative to the data folder into full paths and hands them to IOUtils for immediate
 * file work or, as file URLs, to WebUtils for reads that answer through a callback. An empty name
 * stands for the data folder itself. Writes refuse empty data, then make the parent folder, then
 * write. Preferences bypass the folder and go straight to the engine's store.
 */
#include "client/client_utils/ClientUtils.h"

#include <filesystem>

#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Utils {

using Logger::Log;
using IOUtils = ::Tech::Vesk::Utils::IOUtils;
using TextEncoding = ::Tech::Vesk::Utils::TextEncoding;

namespace {

// The URL of a file of the data folder. Texts are read through it as bytes
// are: the engine reads local files from "file://" URLs only, so a bare
// path would never load.
std::string fileUrl(const std::string& path) { return path.starts_with("file:") ? path : "file://" + path; }

// The folder of a file about to be written, made when it is missing.
bool makeFolderOf(const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    // A path without a folder part needs nothing made; otherwise creation is tried only when the
    // folder is missing, and its result is the answer.
    return folder.empty() || IOUtils::ExistDir(folder) || IOUtils::CreateDir(folder);
}

} // namespace

std::string ClientUtils::ClientDataPath(std::string_view filename) {
    const std::string folder = Engine::Application::dataPath().string();
    if (filename.empty()) return folder;
    return IOUtils::Paths({folder, std::string(filename)});
}

bool ClientUtils::ExistFile(std::string_view filename) { return IOUtils::ExistFile(ClientDataPath(filename)); }

bool ClientUtils::ExistDirectory(std::string_view filename) { return IOUtils::ExistDir(ClientDataPath(filename)); }

void ClientUtils::CreateDirectory(std::string_view path) {
    const std::string full = ClientDataPath(path);
    if (IOUtils::ExistDir(full)) return;
    // Testing DebugEnabled first spares building the message when debug logging is off.
    if (Log::DebugEnabled()) Log::Debug("Create directory : " + full);
    if (!IOUtils::CreateDir(full)) Log::Error("Create directory error : " + std::string(path));
}

// An empty path resolves to the data folder itself, which is then deleted with all its contents.
void ClientUtils::DeleteDirectory(std::string_view path) {
    const std::string full = ClientDataPath(path);
    if (!IOUtils::ExistDir(full)) return;
    if (Log::DebugEnabled()) Log::Debug("Delete directory : " + full);
    if (!IOUtils::DeleteDir(full)) Log::Error("Delete directory error : " + std::string(path));
}

void ClientUtils::Delete(std::string_view filename) {
    const std::string full = ClientDataPath(filename);
    if (Log::DebugEnabled()) Log::Debug("[Delete]" + full);
    // IOUtils reports a failure as "Delete file error : " + the full path.
    if (IOUtils::ExistFile(full)) IOUtils::DeleteFile(full);
}

std::optional<std::string> ClientUtils::ReadTextFile(std::string_view filename) {
    const std::string full = ClientDataPath(filename);
    if (Log::DebugEnabled()) Log::Debug("[Read]" + full);
    auto bytes = IOUtils::ReadFile(full);
    // None means a missing file; an existing one, even if empty, gives a value, so callers can
    // tell the two apart.
    if (!bytes) return std::nullopt;
    return TextEncoding::DecodeMarked(*bytes, true);
}

std::optional<std::vector<std::uint8_t>> ClientUtils::ReadFile(std::string_view filename) {
    const std::string full = ClientDataPath(filename);
    if (Log::DebugEnabled()) Log::Debug("[Read]" + full);
    return IOUtils::ReadFile(full);
}

void ClientUtils::WriteTextFile(std::string_view filename, std::string_view text) {
    const std::string full = ClientDataPath(filename);
    // Refused before the disk is touched: an existing file keeps its content and no folder is
    // made, so this method cannot be used to empty a file.
    if (text.empty()) {
        Log::Error("File data is empty : " + full);
        return;
    }
    if (!makeFolderOf(full)) {
        Log::Error("Write text file error : " + full);
        return;
    }
    // The size counts UTF-16 units, not bytes: "é" takes two bytes in UTF-8 but is logged as 1.
    if (Log::DebugEnabled()) Log::Debug("[Write]" + full + " size : " + std::to_string(TextEncoding::Utf16Length(text)));
    // IOUtils reports a failure as "Write text file error : " + the full path.
    IOUtils::WriteTextFile(full, text, false);
}

void ClientUtils::WriteFile(std::string_view filename, std::span<const std::uint8_t> data) {
    const std::string full = ClientDataPath(filename);
    if (data.empty()) {
        Log::Error("File data is empty : " + full);
        return;
    }
    // A folder failure is logged in the same words as a failed write, so the message alone does
    // not tell which step failed.
    if (!makeFolderOf(full)) {
        Log::Error("Write file error : " + full);
        return;
    }
    if (Log::DebugEnabled()) Log::Debug("[Write]" + full + " size : " + std::to_string(data.size()));
    // IOUtils reports a failure as "Write file error : " + the full path.
    IOUtils::WriteFile(full, data);
}

std::optional<std::string> ClientUtils::ReadPrefs(std::string_view key) {
    // Asking for the key first keeps an absent key (none) apart from one that holds an empty
    // string or a number (both "").
    if (!Engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    return Engine::PlayerPrefs::GetString(key);
}

void ClientUtils::WritePrefs(std::string_view key, std::string_view text) {
    Engine::PlayerPrefs::SetString(key, text);
    // Every call saves, so writing many keys costs one save per key.
    Engine::PlayerPrefs::Save();
}

void ClientUtils::LoadText(std::string_view filename, Net::WebUtils::TextCallback callback,
                           Net::WebUtils::ProgressHandler handler) {
    // The request may finish after this call returns, so the lambda owns a copy of the name
    // instead of the caller's view. An exception from the callback is logged here and does not
    // reach WebUtils.
    auto guarded = [callback = std::move(callback), name = std::string(filename)](const std::optional<std::string>& text) {
        try {
            if (callback) callback(text);
        } catch (...) {
            Log::Error("GetText Callback Error : " + name, std::current_exception());
        }
    };
    Net::WebUtils::GetText(fileUrl(ClientDataPath(filename)), Net::WebUtils::TextCallback(std::move(guarded)),
                           Net::WebUtils::WebRequestType::Get, std::move(handler));
}

void ClientUtils::LoadBytes(std::string_view filename, Net::WebUtils::BytesCallback callback,
                            Net::WebUtils::ProgressHandler handler) {
    auto guarded = [callback = std::move(callback), name = std::string(filename)](const std::optional<Net::WebUtils::Bytes>& bytes) {
        try {
            // An empty callback is accepted: the file is still requested and the result dropped.
            if (callback) callback(bytes);
        } catch (...) {
            Log::Error("GetBytes Callback Error : " + name, std::current_exception());
        }
    };
    Net::WebUtils::GetBytes(fileUrl(ClientDataPath(filename)), Net::WebUtils::BytesCallback(std::move(guarded)),
                            Net::WebUtils::WebRequestType::Get, std::move(handler));
}

} // namespace Tech::Vesk::Client::Utils
