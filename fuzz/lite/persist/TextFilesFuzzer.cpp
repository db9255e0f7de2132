// Save directories: a source loads every file of its directory that
// decodes, and removes only the leftovers of interrupted writes of ended
// processes; after any sequence of creates, updates and deletes under any
// names, once the queue is done, a new source loads the same texts (as
// valid UTF-8), no name is left unwritten, no temporary file stays, and
// nothing outside the directory changes.
//
// Input: a key byte (odd: a key), then the files there at the start, one
// part each: a flag byte (bit 0: a leftover name, bit 1: the bytes written
// as a data file under the key), the name, 0x1F, the bytes; an empty part;
// then one part per operation: its byte (create, update, delete), the name,
// 0x1F, the text.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/persist/DataPersistManager.h"
#include "lite/persist/PersistUtils.h"
#include "lite/persist/source/TextFilesSource.h"

namespace fs = std::filesystem;
using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using Persist::DataPersistManager;
using Persist::Source::TextFilesSource;
using Utils::DataKey;
using Utils::IOUtils;
using Utils::PersistUtils;

namespace {

// Longer names than the file system takes only test its refusal.
constexpr std::size_t kLongestName = 120;

bool allDigits(std::string_view t) { return !t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos; }

// ".<target>.<pid>.<n>.tmp", the target not empty: what an interrupted write leaves.
bool leftoverForm(std::string_view name) {
    if (name.size() < 5 || name.front() != '.' || !name.ends_with(".tmp")) return false;
    std::string_view rest = name.substr(1, name.size() - 5);
    const std::size_t counterDot = rest.rfind('.');
    if (counterDot == std::string_view::npos || !allDigits(rest.substr(counterDot + 1))) return false;
    rest = rest.substr(0, counterDot);
    const std::size_t pidDot = rest.rfind('.');
    return pidDot != std::string_view::npos && pidDot > 0 && allDigits(rest.substr(pidDot + 1));
}

bool acceptedName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos &&
           !leftoverForm(name);
}

std::pair<std::string, std::string_view> nameAndRest(std::string_view part) {
    const std::size_t cut = std::min(part.find('\x1f'), part.size());
    std::string name(part.substr(0, std::min(cut, kLongestName)));
    return {name, cut < part.size() ? part.substr(cut + 1) : std::string_view()};
}

bool waitForSaves() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!DataPersistManager::IsCompleted()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

template <class Map>
std::string show(const Map& texts) {
    std::string out = "{";
    for (const auto& [name, text] : texts) out += " " + Quoted(name) + ": " + Quoted(text);
    return out + " }";
}

std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    const DataKey key = (input.Byte() & 1) ? DataKey(std::vector<std::uint8_t>{0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE})
                                           : std::nullopt;
    const std::string& root = Fuzz::FreshScratchDir();
    const std::string dir = root + "/save";
    const std::string outside = root + "/outside";
    fs::create_directories(dir);
    IOUtils::WriteTextFile(outside, "not save data", false);

    // The files there at the start, and what each should load as.
    std::map<std::string, std::string> expected; // name -> text
    std::set<std::string> staying;                // files that stay, loaded or not
    const std::string livePid = std::to_string(::getpid());
    for (std::string_view part = input.Part(); !part.empty(); part = input.Part()) {
        const auto flags = static_cast<unsigned char>(part[0]);
        auto [name, bytes] = nameAndRest(part.substr(1));
        if (flags & 1) {
            // A leftover of this process (still running) or of one that has ended.
            name = "." + name + "." + ((flags & 4) ? livePid : std::string((flags & 8) ? "0" : "99999999999999999999")) + "." +
                   std::to_string(flags >> 4) + ".tmp";
        }
        if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
            continue;
        // A leftover of some other pid may be of a live process or not: only the chosen ones.
        if (!(flags & 1) && leftoverForm(name)) continue;
        std::vector<std::uint8_t> file = Fuzz::BytesOf(bytes);
        if ((flags & 2) && key) file = PersistUtils::WriteData(name, bytes, key).value_or(file);
        std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                                static_cast<std::streamsize>(file.size()));
        if (leftoverForm(name)) {
            if (flags & 4) staying.insert(name);
            expected.erase(name);
            continue;
        }
        staying.insert(name);
        std::vector<std::uint8_t> copy = file;
        // Paths read "\" as a separator, so a file named with one (which no
        // save writes: the name is refused) is not found.
        const bool unreadable = (key && file.size() < 4) || name.find('\\') != std::string::npos;
        const std::optional<std::string> text = unreadable ? std::nullopt : PersistUtils::ReadData(copy, name, key);
        if (text) expected[name] = *text;
        else expected.erase(name);
    }

    {
        TextFilesSource source(dir, key);
        Check(source.Cache() == Persist::Source::TextMap(expected.begin(), expected.end()),
              "the source loaded " + show(source.Cache()) + ", not the files that decode: " + show(expected));
        Check(filesIn(dir) == staying, "loading removed other files than the leftovers of ended processes");

        Fuzz::FuzzInput ops(input.Rest());
        for (std::string_view part = ops.Part(); !part.empty(); part = ops.Part()) {
            const int op = static_cast<unsigned char>(part[0]) % 3;
            const auto [name, text] = nameAndRest(part.substr(1));
            const bool accepted = acceptedName(name);
            if (op == 0) {
                source.Create(name, std::string(text));
                if (accepted) expected[name] = std::string(text);
            } else if (op == 1) {
                source.Update(name, std::string(text));
                if (accepted && expected.count(name)) expected[name] = std::string(text);
            } else {
                source.Delete(name);
                if (accepted) {
                    expected.erase(name);
                    staying.erase(name);
                }
            }
            if (accepted && op != 2 && expected.count(name)) staying.insert(name);
            Check(source.Get(name) == (expected.count(name) ? std::optional(expected[name]) : std::nullopt),
                  "the source answers other than what was set for " + Quoted(name));
        }
        Check(waitForSaves(), "the save queue did not finish in 20 s");
        for (const auto& [name, text] : expected) Check(!source.IsUnwritten(name), "a write failed: " + Quoted(name));
    }

    TextFilesSource again(dir, key);
    std::map<std::string, std::string> valid;
    for (const auto& [name, text] : expected) valid[name] = Utils::TextEncoding::ValidUtf8(text);
    for (const auto& [name, text] : valid) {
        const auto got = again.Get(name);
        Check(got == text, "after a reload " + Quoted(name) + " holds " + (got ? Quoted(*got) : "none") + " instead of " + Quoted(text));
    }
    Check(again.Cache().size() == valid.size(), fmt::format("a reload has {} texts instead of {}", again.Cache().size(), valid.size()));
    Check(filesIn(dir) == staying, "the directory holds other files than the names written and the files kept");
    Check(filesIn(root) == std::set<std::string>{"outside", "save"}, "a file appeared beside the save directory");
    Check(Fuzz::TextOf(*IOUtils::ReadFile(outside)) == "not save data", "a file beside the save directory changed");
    return 0;
}
