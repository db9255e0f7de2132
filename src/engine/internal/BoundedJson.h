#pragma once
// JSON parsing with a cap on nesting depth, so a hostile file cannot
// exhaust the stack of whoever walks the tree. Not part of the public
// interface.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Engine::detail {

/// Objects and arrays nest at most this deep in the files the engine reads.
constexpr int kMaxJsonDepth = 64;

/// Parses `text`; a discarded value (is_discarded()) with the reason in
/// `error` when it is not JSON or nests deeper than `maxDepth`.
inline nlohmann::json ParseBoundedJson(std::string_view text, std::string& error, int maxDepth = kMaxJsonDepth) {
    bool tooDeep = false;
    auto limit = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > maxDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        auto value = nlohmann::json::parse(text.begin(), text.end(), limit, true, false);
        if (tooDeep) {
            error = "nested deeper than " + std::to_string(maxDepth) + " levels";
            return nlohmann::json(nlohmann::json::value_t::discarded);
        }
        return value;
    } catch (const nlohmann::json::exception& e) {
        error = tooDeep ? "nested deeper than " + std::to_string(maxDepth) + " levels" : std::string(e.what());
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}

} // namespace Engine::detail
