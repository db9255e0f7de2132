// Save archives: any sequence of encodes (to no id, a GUID, an empty or a
// malformed id) and decodes leaves the archive whole: plain with every data
// file holding its text, or marked encrypted with a check code that proves
// its stored id and every data file decoding under that id's key to its
// text. Nothing outside the archive directory is touched.
//
// Input: start byte, then per data file a name byte and its text (parts),
// then 0x1E 0x1E and the operation bytes, each with its id choice.

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/persist/ArchiveUtils.h"
#include "lite/persist/PersistUtils.h"

namespace fs = std::filesystem;
using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using Utils::ArchiveUtils;
using Utils::DataKey;
using Utils::IOUtils;
using Utils::PersistUtils;

namespace {

constexpr std::string_view kNames[] = {"level", "coins", "s/ucid", "s/check_code", "s/t/archive_ver", "s/x", "é", ".hidden"};
constexpr std::string_view kIds[] = {"aabbccdd-eeff-0011-2233-445566778899", "{00112233-4455-6677-8899-AABBCCDDEEFF}",
                                     "0123456789abcdef0123456789ABCDEF", " (ffffffff-0000-0000-0000-000000000001)\n"};

// Text as the archive keeps it: valid UTF-8 (a leading byte order mark
// included), the same after any number of conversions.
std::string normal(std::string_view text) { return Utils::TextEncoding::ValidUtf8(text); }

std::string readAll(const std::string& file) {
    const auto bytes = IOUtils::ReadFile(file);
    return bytes ? std::string(Fuzz::TextOf(*bytes)) : std::string("<missing>");
}

void checkWhole(const std::string& dir, const std::map<std::string, std::string>& texts, std::string_view after) {
    const std::string checkFile = dir + "/check_code";
    if (!IOUtils::ExistFile(checkFile)) {
        for (const auto& [name, text] : texts)
            Check(normal(readAll(dir + "/" + name)) == text,
                  fmt::format("after {}: the plain file {} holds {} instead of {}", after, name, Quoted(readAll(dir + "/" + name)), Quoted(text)));
        return;
    }
    const std::string ucid(Fuzz::TextOf(*IOUtils::ReadFile(dir + "/ucid")));
    const DataKey key = ArchiveUtils::GuidToKey(ucid);
    Check(key.has_value(), fmt::format("after {}: an encrypted archive's id {} makes no key", after, Quoted(ucid)));
    auto code = IOUtils::ReadFile(checkFile);
    Check(ArchiveUtils::TestCheckCode(code, key), fmt::format("after {}: the check code does not prove the id {}", after, Quoted(ucid)));
    for (const auto& [name, text] : texts) {
        const fs::path p = fs::path(dir) / name;
        const auto got = PersistUtils::ReadDataFile(p.parent_path().string(), p.filename().string(), key);
        Check(got && normal(*got) == text, fmt::format("after {}: the data file {} decodes to {} instead of {}", after, name,
                                                      got ? Quoted(*got) : "none", Quoted(text)));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    const std::string& root = Fuzz::FreshScratchDir();
    const std::string dir = root + "/archive";
    const std::string outside = root + "/outside";
    IOUtils::WriteTextFile(outside, "not an archive file", false);

    Fuzz::FuzzInput start(input.Part());
    const bool encrypted = start.Bool();
    const std::string firstId(kIds[start.Int(0, std::size(kIds) - 1)]);
    ArchiveUtils::InitArchivePath(dir, 1, firstId, encrypted);
    const DataKey firstKey = encrypted ? ArchiveUtils::GuidToKey(firstId) : std::nullopt;

    std::map<std::string, std::string> texts;
    for (std::string_view part = input.Part(); !part.empty(); part = input.Part()) {
        const std::string name(kNames[static_cast<unsigned char>(part[0]) % std::size(kNames)]);
        const std::string_view text = part.substr(1);
        const fs::path p = fs::path(dir) / name;
        fs::create_directories(p.parent_path());
        if (firstKey) PersistUtils::WriteDataFile(p.parent_path().string(), p.filename().string(), text, firstKey);
        else IOUtils::WriteTextFile(p.string(), text, false);
        texts[name] = normal(text);
    }
    checkWhole(dir, texts, "creation");

    Fuzz::FuzzInput ops(input.Rest());
    while (!ops.Empty()) {
        const int op = ops.Int(0, 7);
        std::optional<std::string> id;
        std::string what;
        if (op == 0) {
            ArchiveUtils::DecodeArchivePath(dir);
            what = "a decode";
        } else {
            if (op <= 4) id = std::string(kIds[op - 1]);
            else if (op == 5) id = std::string();
            else if (op == 6) id = fmt::format("{:x}-not-a-guid", ops.Byte());
            ArchiveUtils::EncodeArchivePath(dir, id);
            what = "an encode to " + (id ? Quoted(*id) : std::string("none"));
        }
        checkWhole(dir, texts, what);
    }

    Check(readAll(outside) == "not an archive file", "a file beside the archive changed");
    for (const auto& entry : fs::directory_iterator(root))
        Check(entry.path() == dir || entry.path() == outside, "a file appeared beside the archive: " + entry.path().string());
    return 0;
}
