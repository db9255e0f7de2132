#include "lite/persist/SaveFileNames.h"

#include "lite/data/utils/FileOps.h"

namespace Tech::Vesk::Persist::detail {

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

bool IsWriteLeftover(std::string_view name) { return Utils::detail::IsReplaceLeftover(name); }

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
