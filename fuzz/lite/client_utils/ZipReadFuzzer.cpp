// Zip reading and editing: any bytes either open as an archive or throw
// VeskException; the entries of an archive that opens can be listed and
// read; entries added, moved and deleted in one pass show up as such when
// the result is opened again.
//
// Input: the zip bytes.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/FuzzSupport.h"
#include "lite/client_utils/ZipUtils.h"
#include "lite/core/Exception.h"

using namespace Tech::Vesk;
using Fuzz::Check;
using Fuzz::Quoted;
using Utils::ZipArchive;
using Utils::ZipUtils;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    const std::vector<std::uint8_t> added{'a', 'd', 'd', 'e', 'd', 0, 0xFF};
    std::optional<std::vector<std::uint8_t>> moved; // content of the first readable top-level entry
    std::string movedName;
    std::vector<std::uint8_t> result;
    bool edited = false;
    try {
        result = ZipUtils::Create(bytes, [&](ZipArchive* zip) {
            const auto files = ZipUtils::GetFiles(zip);
            Check(files.has_value(), "an open archive lists no files");
            for (const std::string& name : *files) {
                // Only top-level entries are found by their file name; one
                // name held twice is left alone.
                if (!ZipUtils::HasEntry(zip, name) || std::count(files->begin(), files->end(), name) != 1) continue;
                std::optional<std::vector<std::uint8_t>> content;
                try {
                    content = ZipUtils::ReadBin(zip, name);
                    (void)ZipUtils::ReadText(zip, name);
                } catch (const VeskException&) {
                    continue; // a damaged entry
                }
                Check(content.has_value(), "an entry that exists reads as none: " + Quoted(name));
                if (!moved && name != "fuzz-added" && name != "fuzz-moved") {
                    moved = content;
                    movedName = name;
                }
            }
            ZipUtils::Add(zip, "fuzz-added", added);
            Check(ZipUtils::ReadBin(zip, "fuzz-added") == added, "an added entry reads back otherwise before the close");
            if (moved) {
                ZipUtils::Move(zip, movedName, "fuzz-moved");
                Check(!ZipUtils::HasEntry(zip, movedName), "a moved entry is still there");
            }
            edited = true;
        });
    } catch (const VeskException&) {
        return 0; // not an archive, or one whose entries cannot be copied
    }
    Check(edited, "the editing callback did not finish");

    // The result opens, with the edits in it.
    ZipUtils::Create(result, [&](ZipArchive* zip) {
        Check(ZipUtils::ReadBin(zip, "fuzz-added") == added, "the added entry after the close");
        if (moved) {
            Check(ZipUtils::ReadBin(zip, "fuzz-moved") == moved, "the moved entry after the close");
            Check(!ZipUtils::HasEntry(zip, movedName), "the moved entry's old name after the close");
        }
    });
    return 0;
}
