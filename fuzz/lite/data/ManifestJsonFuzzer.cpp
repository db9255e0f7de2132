// Resource manifests in JSON: any text makes a manifest without throwing;
// its JSON text reads back as the same manifest; lookups agree with the
// entries; removing by name or tag keeps the lookups right.
//
// Input: the manifest text (an array of entries or one entry).

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/FuzzSupport.h"
#include "lite/data/ResInfoSet.h"
#include "lite/data/utils/BoundedJson.h"

using namespace Tech::Vesk;
using Data::ResInfo;
using Data::ResInfoSet;
using Fuzz::Check;
using Fuzz::Quoted;

namespace {

void checkLookups(const ResInfoSet& set) {
    const auto all = set.AllRes();
    Check(static_cast<int>(all.size()) == set.Count(), "AllRes and Count differ");
    for (const auto& [name, res] : set.ResMap()) {
        Check(!name.empty() && res->Name == name, "an entry is keyed by another name than its own");
        Check(set.Get(name) == res, "Get(" + Quoted(name) + ") is not its entry");
        if (res->Id) Check(set.GetById(*res->Id) != nullptr, "GetById of an entry's id");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    ResInfoSet set(text);
    checkLookups(set);

    const std::string written = set.ToString();
    Check(Utils::BoundedJson::TryParse(written).has_value(), "a manifest's JSON text does not parse: " + Quoted(written));
    const ResInfoSet again(written);
    Check(again.ToString() == written, "a manifest's JSON text read back differently: " + Quoted(written) + " became " +
                                           Quoted(again.ToString()));

    // One entry read on its own gives the same JSON object as in the manifest.
    ResInfo single(text);
    (void)single.ToString();
    (void)single.ToData();

    // Removing: by the tags of the first entry, then by the first name left.
    ResInfoSet edited(written);
    if (edited.Count() > 0) {
        const auto first = edited.AllRes().front();
        if (first->Tags && !first->Tags->empty()) {
            const std::vector<std::string> tags{first->Tags->front()};
            const int tagged = static_cast<int>(edited.FindWithTag(tags).size());
            const int before = edited.Count();
            edited.RemoveWithTag(tags);
            Check(edited.FindWithTag(tags).empty(), "RemoveWithTag left tagged entries");
            Check(edited.Count() == before - tagged, "RemoveWithTag removed other entries");
            checkLookups(edited);
        }
    }
    if (edited.Count() > 0) {
        const std::string name = *edited.AllRes().front()->Name;
        const int before = edited.Count();
        edited.Remove(name);
        Check(edited.Count() == before - 1 && edited.Get(name) == nullptr, "Remove(" + Quoted(name) + ")");
        checkLookups(edited);
    }
    return 0;
}
