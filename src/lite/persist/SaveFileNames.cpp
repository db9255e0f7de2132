/*
 * Judges names by their text alone and makes them printable for error lines.
 */
#include "lite/persist/SaveFileNames.h"

#include "lite/data/utils/FileOps.h"

namespace Tech::Vesk::Persist::detail {

bool IsPlainFileName(std::string_view name) {
    // Only these exact names are refused for their dots; "..a" and ".hidden" pass.
    if (name.empty() || name == "." || name == "..") return false;
    // One pass over the name (find_first_of searches the set once per byte).
    for (const char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

bool IsWriteLeftover(std::string_view name) { return Utils::detail::IsReplaceLeftover(name); }

// The other bytes pass unchanged; each NUL makes the text one character longer than the name.
std::string NameText(std::string_view name) {
    std::string text;
    text.reserve(name.size());
    for (char c : name) {
        if (c == '\0')
            text += "\\0";
        else
            text += c;
    }
    return text;
}

} // namespace Tech::Vesk::Persist::detail
