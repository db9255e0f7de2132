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
        if (!first) text += ", ";
        first = false;
        text += parameterTypeName(*arg);
    }
    text += ')';
    return text;
}

} // namespace Tech::Vesk::detail
