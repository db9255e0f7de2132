/*
 * Builds the diagnostic texts for delegates: operationText renders a signature from the stored
 * name and type_info objects, and weakWithoutTargetText embeds such a signature in the message
 * Weakened() throws. Neither function checks its pointers, so info and each entry of args must be
 * non-null; OperationText() returns early for an empty delegate, which has no info.
 */
#include "lite/core/Delegate.h"

#include <string>

namespace Tech::Vesk::detail {

namespace {

std::string parameterTypeName(const std::type_info& type) {
    if (type == typeid(std::string)) return "string";
    if (type == typeid(std::string_view)) return "string_view";
    return ShortName(type);
}

std::string_view lastComponent(std::string_view name) {
    // "Game::Player::OnScore" -> "OnScore"; template arguments in the name are rare
    // enough here that a plain search serves.
    auto pos = name.rfind("::");
    // A name without "::", such as "Invoke", passes through whole. The result is a view into the
    // caller's characters and owns nothing.
    return pos == std::string_view::npos ? name : name.substr(pos + 2);
}

} // namespace

std::string operationText(const OperationInfo* info, const std::type_info& result,
                          std::initializer_list<const std::type_info*> args) {
    std::string text = parameterTypeName(result);
    text += ' ';
    text += lastComponent(info->qualifiedName);
    text += '(';
    bool first = true;
    for (const std::type_info* arg : args) {
        // The separator goes before each argument but the first, so an empty list gives "void
        // Invoke()".
        if (!first) text += ", ";
        first = false;
        text += parameterTypeName(*arg);
    }
    text += ')';
    return text;
}

std::string weakWithoutTargetText(const std::string& operationText, bool hasTarget) {
    std::string text = "Cannot register '" + operationText + "' weakly: ";
    if (hasTarget) {
        text += "its target is a plain pointer that cannot be watched. Bind a target owned by a std::shared_ptr "
                "(Bind<&T::M>(shared) or BindWeak<&T::M>(shared)), derive the target's class from "
                "std::enable_shared_from_this, or register it strongly and remove it before the target dies";
    } else {
        text += "a free function or callable has no target to watch. Register it strongly, or bind a member "
                "function of an object owned by a std::shared_ptr with BindWeak<&T::M>(shared)";
    }
    return text;
}

} // namespace Tech::Vesk::detail
