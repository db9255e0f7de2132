/*
 * Resolves relative names against the writable folder, the map cache and the package, and reads or
 * hashes what it finds. The constructor fixes the three roots; OnInit adds the bundle folder to
 * each, so bundle look-ups need the object initialised, which Instance() does. A copy on disk is
 * read with ordinary file calls, and a name found in neither folder goes to packageRead, whose
 * exceptions the two ByFullPath methods turn into a log line and an empty result. The MD5
 * functions are static and use none of this state.
 */
#include "main/bootstrap/FileManager.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/Network.h"
#include "engine/WebRequest.h"
#include "engine/PackageFile.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "main/bootstrap/PlatformUtil.h"
#include "main/log/LogExtension.h"

namespace Tech::Vesk::Bootstrap {

namespace {

using Utils::IOUtils;

// Lets roots and names be joined by plain concatenation; an empty path becomes "/".
std::string withSlash(std::string path) {
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

// The downloaded copies are found with a plain existence test (no log line per look-up).
bool exists(const std::string& path) {
    // With an error code the test reports false instead of throwing, and a folder of that name
    // does not count as a file.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::string lowered(std::string text) {
    // The unsigned char parameter matters: std::tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

// MD5 fed in pieces.
class Md5 {
public:
    // A constructed object has a ready context, so Add and Hex need no check for null.
    Md5() : ctx_(EVP_MD_CTX_new()) {
        if (!ctx_ || EVP_DigestInit_ex(ctx_.get(), EVP_md5(), nullptr) != 1) throw std::runtime_error("MD5 is not available");
    }
    void Add(const void* data, std::size_t size) { EVP_DigestUpdate(ctx_.get(), data, size); }
    // Ends the digest, so call it once and add nothing afterwards. MD5 yields 16 bytes, hence 32
    // digits.
    std::string Hex() {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest, &length);
        return FileManager::FormatBytes(std::span(digest, length));
    }

private:
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx_;
};

// A file of the application package, read whole through the engine's web
// requests (on Android the package's files are reachable no other way),
// blocking this thread until the read has ended; none when there is no such
// file. A read that fails for another reason (a damaged archive, an
// unreadable file) is thrown, so the caller reports it.
std::optional<std::vector<uint8_t>> packageRead(const std::string& path) {
    const bool hasScheme = path.starts_with("jar:") || path.starts_with("file://");
    auto request = Engine::WebRequest::Get(hasScheme ? path : "file://" + path);
    // Disposes the request on each way out, including the throw at the end.
    struct Release {
        Engine::WebRequest& request;
        ~Release() { request.Dispose(); }
    } release{*request};
    request->SendWebRequest();
    while (!request->isDone()) {
        Engine::Network::WaitForActivity(std::chrono::milliseconds(0));
        std::this_thread::yield();
    }
    if (request->result() == Engine::WebRequestResult::Success) return request->data();
    // A file that is simply not there reads as nothing; any other failure is reported.
    std::string why;
    // Absence is a failed direct read that gives no reason. If that read succeeds or gives a
    // reason, the request failed for another cause and its own error is thrown.
    if (!Engine::ReadPackageFile(path, why) && why.empty()) return std::nullopt;
    throw std::runtime_error(request->error());
}

} // namespace

// The map cache path is built from writeable_path_, so that member must stay declared before it.
FileManager::FileManager()
    : read_only_path_(withSlash(Engine::Application::streamingAssetsPath())),
      writeable_path_(withSlash(Engine::Application::dataPath().string())),
      map_cache_path_(writeable_path_ + std::string(MapCacheDir) + "/") {}

void FileManager::OnInit() {
    // Lower-casing covers just the part below the roots: "Android" gives
    // "assetbundles/android/assets/", while the roots keep their case, which matters on
    // case-sensitive file systems.
    const std::string bundles = lowered("assetbundles/" + PlatformUtil::GetPlatformName() + "/assets/");
    assetbundle_read_only_path_ = read_only_path_ + bundles;
    assetbundle_writeable_path_ = writeable_path_ + bundles;
    assetbundle_map_cache_path_ = map_cache_path_ + bundles;
}

// If a bundle is in both the writable folder and the map cache, the writable copy wins. The
// package path is the fallback, so a result does not prove that the file exists.
std::string FileManager::GetBundleFullPath(std::string_view bundleName) const {
    const std::string name(bundleName);
    if (exists(assetbundle_writeable_path_ + name)) return assetbundle_writeable_path_ + name;
    if (exists(assetbundle_map_cache_path_ + name)) return assetbundle_map_cache_path_ + name;
    return assetbundle_read_only_path_ + name;
}

std::string FileManager::GetFullPath(std::string_view path) const {
    const std::string name(path);
    if (exists(writeable_path_ + name)) return writeable_path_ + name;
    if (exists(map_cache_path_ + name)) return map_cache_path_ + name;
    return read_only_path_ + name;
}

std::string FileManager::ReadAllText(std::string_view path) {
    const std::string name(path);
    // The first existing copy decides: if it cannot be read the result is "", without trying the
    // map cache or the package.
    if (exists(writeable_path_ + name)) return IOUtils::ReadTextFile(writeable_path_ + name, false).value_or("");
    if (exists(map_cache_path_ + name)) return IOUtils::ReadTextFile(map_cache_path_ + name, false).value_or("");
    return ReadAllTextByFullPath(read_only_path_ + name);
}

std::optional<std::vector<uint8_t>> FileManager::ReadAllBytes(std::string_view path) {
    const std::string name(path);
    // As with text, a failed read of an existing copy does not fall through to the next root.
    if (exists(writeable_path_ + name)) return IOUtils::ReadFile(writeable_path_ + name);
    if (exists(map_cache_path_ + name)) return IOUtils::ReadFile(map_cache_path_ + name);
    return ReadAllBytesByFullPath(read_only_path_ + name);
}

std::string FileManager::ReadAllTextByFullPath(const std::string& path) {
    try {
        const auto bytes = packageRead(path);
        // A missing package file gives "" without a log line; the warning below is for reads that
        // threw.
        return bytes ? Utils::TextEncoding::DecodeMarked(*bytes, false) : std::string();
    } catch (...) {
        Logger::LogExtension::LogWarn(*this, "Read text " + path + " error", std::current_exception());
        return "";
    }
}

std::optional<std::vector<uint8_t>> FileManager::ReadAllBytesByFullPath(const std::string& path) {
    try {
        return packageRead(path);
    } catch (...) {
        Logger::LogExtension::LogError(*this, "Read bytes " + path + " error", std::current_exception());
        return std::nullopt;
    }
}

std::string FileManager::GetFileMD5(const std::string& path) {
    // Binary mode keeps line endings untranslated, so the digest covers the exact bytes on disk.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("GetFileMD5: cannot open " + path);
    return GetStreamMD5(in);
}

std::string FileManager::GetBytesMD5(std::span<const uint8_t> bytes) {
    Md5 md5;
    md5.Add(bytes.data(), bytes.size());
    return md5.Hex();
}

std::string FileManager::GetStreamMD5(std::istream& stream) {
    // A stream already read to its end may carry a fail state, in which seekg would do nothing;
    // clearing comes first.
    stream.clear();
    stream.seekg(0);
    if (!stream) throw std::runtime_error("GetStreamMD5: the stream cannot be rewound");
    Md5 md5;
    // The last, short block makes read() fail but still counts through gcount(): 100,000 bytes are
    // hashed as 65,536 and then 34,464, and the next read yields 0 and ends the loop.
    char buffer[64 * 1024];
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) md5.Add(buffer, static_cast<std::size_t>(stream.gcount()));
    // Reaching the end sets eof and fail but not bad, so this picks out real read errors.
    if (stream.bad()) throw std::runtime_error("GetStreamMD5: reading the stream failed");
    return md5.Hex();
}

std::string FileManager::FormatBytes(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // The high half of the byte comes first: 0x3A gives "3a", and 0x05 keeps its leading zero as
    // "05".
    for (uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 15]);
    }
    return text;
}

} // namespace Tech::Vesk::Bootstrap
