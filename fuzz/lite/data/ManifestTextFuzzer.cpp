// Resource manifest entries in the line-text form: any text makes an entry
// without throwing; ToData reads back as the same entry; the JSON form of
// the entry reads back with the same fields (texts as valid UTF-8).
//
// Input: the entry text ("id:...\nname:...\n...").

#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "common/FuzzSupport.h"
#include "lite/data/ResInfo.h"
#include "lite/data/WhiteSpace.h"
#include "lite/data/utils/TextEncoding.h"

using namespace Tech::Vesk;
using Data::ResInfo;
using Fuzz::Check;
using Fuzz::Quoted;
using Utils::TextEncoding;

namespace {

std::string describe(const ResInfo& r) {
    auto list = [](const std::optional<std::vector<std::string>>& l) {
        if (!l) return std::string("none");
        std::string out = "[";
        for (const std::string& s : *l) out += Quoted(s) + " ";
        return out + "]";
    };
    return fmt::format("id={} name={} crc={} size={} time={} tags={} files={}", Quoted(r.Id.value_or("")),
                       Quoted(r.Name.value_or("")), r.Crc, r.Size, r.Time, list(r.Tags), list(r.Files));
}

std::optional<std::vector<std::string>> validList(const std::optional<std::vector<std::string>>& list) {
    std::vector<std::string> out;
    if (list)
        for (const std::string& s : *list) out.push_back(TextEncoding::ValidUtf8(s));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ResInfo res;
    res.parseText(text);

    const std::string written = res.ToData();
    const ResInfo again(written);
    const bool same = again.Id.value_or("") == res.Id.value_or("") && again.Name.value_or("") == res.Name.value_or("") &&
                      again.Crc == res.Crc && again.Size == res.Size && again.Time == res.Time &&
                      again.Tags == res.Tags && again.Files == res.Files;
    Check(same, "ToData " + Quoted(written) + " read back as " + describe(again) + " instead of " + describe(res));

    // Through JSON: texts come back as valid UTF-8; files are not written.
    const ResInfo viaJson(res.ToString());
    const bool sameJson = viaJson.Id == TextEncoding::ValidUtf8(res.Id.value_or("")) &&
                          viaJson.Name == TextEncoding::ValidUtf8(res.Name.value_or("")) && viaJson.Crc == res.Crc &&
                          viaJson.Size == res.Size && viaJson.Time == res.Time && viaJson.Tags == validList(res.Tags);
    Check(sameJson, "the JSON text " + Quoted(res.ToString()) + " read back as " + describe(viaJson) + " instead of " +
                        describe(res));

    // The constructor reads the same text form (or JSON, after "{").
    const ResInfo constructed(text);
    if (!Data::TrimWhiteSpace(text).starts_with("{")) Check(describe(constructed) == describe(res), "ResInfo(text) and parseText differ");
    return 0;
}
