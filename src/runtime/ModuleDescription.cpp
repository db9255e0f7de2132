/*
 * Turns a module's description text into its name, host modules and ABI, or an error.
 * detail::ReadDescription does the line splitting and refuses repeated keys; this code then gives
 * each entry its meaning and checks that the name and the three ABI lines are there.
 */
#include "runtime/ModuleDescription.h"

#include "runtime/DescriptionText.h"

namespace Runtime {

std::optional<ModuleDescription> ReadModuleDescription(std::string_view text, std::string& error) {
    auto description = detail::ReadDescription(text, error);
    if (!description) return std::nullopt;
    if (description->format != "vesk-module" || description->version != 1)
        return error = "its description is not a 'vesk-module 1' text", std::nullopt;
    ModuleDescription module;
    int abiLines = 0;
    for (const auto& [key, value] : description->entries) {
        if (key == "name") {
            module.name = value;
        } else if (key == "uses") {
            for (std::size_t start = 0; start < value.size();) {
                std::size_t end = value.find(' ', start);
                if (end == std::string::npos) end = value.size();
                // Runs of spaces make empty pieces, which are skipped: "A.dll  B.dll" gives two
                // modules, and an empty value gives none.
                if (end > start) module.uses.push_back(value.substr(start, end - start));
                start = end + 1;
            }
        } else if (key == "compiler" || key == "stdlib" || key == "interface") {
            if (!ReadAbiLine(key, value, module.abi))
                return error = "its description's '" + key + "' line is not valid", std::nullopt;
            ++abiLines;
        } else {
            return error = "its description has the line '" + key + "', which this runtime does not know", std::nullopt;
        }
    }
    if (module.name.empty()) return error = "its description names no module", std::nullopt;
    // Keys cannot repeat, so a count of 3 means compiler, stdlib and interface were each read
    // once.
    if (abiLines != 3) return error = "its description lacks one of its compiler, stdlib and interface lines", std::nullopt;
    return module;
}

} // namespace Runtime
