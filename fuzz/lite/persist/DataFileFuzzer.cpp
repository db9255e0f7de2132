// Keyed data files: any bytes read under any name and key give a text or a
// logged none, never an exception; a text written under a name and key
// reads back (as valid UTF-8) under the same ones, also after its key is
// changed; a file on disk reads as its bytes do.
//
// Input: name 0x1E key (a first byte 0 means no key) 0x1E bytes or text.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/FuzzSupport.h"
#include "lite/data/utils/TextEncoding.h"
#include "lite/persist/PersistUtils.h"

using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using Utils::DataKey;
using Utils::PersistUtils;

namespace {

DataKey keyOf(std::string_view part) {
    if (part.empty() || part[0] == '\0') return std::nullopt;
    return Fuzz::BytesOf(part.substr(1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::FuzzInput input(data, size);
    const std::string name(input.Part());
    const DataKey key = keyOf(input.Part());
    const std::string_view rest = input.Rest();
    const DataKey other = DataKey(std::vector<std::uint8_t>{0x5A, 0x01, 0xC3});

    // The rest as file bytes.
    std::vector<std::uint8_t> bytes = Fuzz::BytesOf(rest);
    std::vector<std::uint8_t> copy = bytes;
    const std::optional<std::string> read = PersistUtils::ReadData(copy, name, key);
    if (read && key && !key->empty()) {
        // A valid body written again under the same name and key is the same file.
        if (Utils::TextEncoding::ValidUtf8(Fuzz::TextOf(std::span(copy).subspan(4))) == Fuzz::TextOf(std::span(copy).subspan(4)))
            Check(PersistUtils::WriteData(name, *read, key) == bytes, "a file read and written again changed");
    }
    if (name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos && !name.empty() && name != "." && name != "..") {
        const std::string& dir = Fuzz::FreshScratchDir();
        std::ofstream out(dir + "/" + name, std::ios::binary);
        out.write(rest.data(), static_cast<std::streamsize>(rest.size()));
        out.close();
        std::vector<std::uint8_t> again = bytes;
        const bool tooShort = key && bytes.size() < 4;
        // (A name the file system refuses, such as a too long one, has no file.)
        if (out)
            Check(PersistUtils::ReadDataFile(dir, name, key) == (tooShort ? std::nullopt : PersistUtils::ReadData(again, name, key)),
                  "a file on disk reads other than its bytes: " + Quoted(name));
    }

    // The rest as a text to store.
    const std::string valid = Utils::TextEncoding::ValidUtf8(rest);
    const auto written = PersistUtils::WriteData(name, rest, key);
    if (key && key->empty()) {
        Check(!written, "a text was written under an empty key");
        return 0;
    }
    Check(written.has_value(), "a text could not be written under " + Quoted(name));
    std::vector<std::uint8_t> file = *written;
    const auto back = PersistUtils::ReadData(file, name, key);
    Check(back == valid, "the text " + Quoted(rest) + " read back as " + (back ? Quoted(*back) : "none"));

    const auto rekeyed = PersistUtils::ChangeDataKey(*written, name, key, other);
    Check(rekeyed.has_value(), "the key of a written file could not be changed");
    std::vector<std::uint8_t> rekeyedFile = *rekeyed;
    Check(PersistUtils::ReadData(rekeyedFile, name, other) == valid, "the text under a changed key");
    const auto plain = PersistUtils::ChangeDataKey(*rekeyed, name, other, std::nullopt);
    Check(plain && Fuzz::TextOf(*plain) == valid, "the text changed to the plain form");
    return 0;
}
