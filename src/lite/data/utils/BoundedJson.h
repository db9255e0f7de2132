#pragma once
// BoundedJson: JSON text from outside (manifests, bundle descriptions,
// server replies) read with a bound on how deeply arrays and objects nest,
// and JSON values written into log lines without unbounded recursion.
//
// Reading and writing a JSON tree recurse once per level of nesting, so
// unbounded input could exhaust a phone's thread stack; MAX_DEPTH levels
// are far more than any of the system's formats use (a manifest needs 3).
//
//   try {
//       const nlohmann::json tree = BoundedJson::Parse(text);
//       ...
//   } catch (...) {
//       Log::Error("Bad data : " + BoundedJson::Dump(...), std::current_exception());
//   }
//
// Stateless; any thread.

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Tech::Vesk::Utils {

/// Thrown by BoundedJson::Parse for text nested deeper than its bound.
class JsonDepthError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// Static JSON reading and writing with a nesting bound.
class BoundedJson {
public:
    /// Default bound: arrays and objects nested at most this many levels
    /// deep (a top-level array of objects is 2 levels).
    static constexpr int MAX_DEPTH = 128;

    /// The JSON value of `text` (one value, white space around it allowed).
    /// Malformed text throws nlohmann::json::parse_error; text nesting more
    /// than `maxDepth` levels throws JsonDepthError ("JSON text nested deeper
    /// than 128 levels") before the deep part is built.
    static nlohmann::json Parse(std::string_view text, int maxDepth = MAX_DEPTH);
    /// Parse, or none for malformed or too deeply nested text.
    static std::optional<nlohmann::json> TryParse(std::string_view text, int maxDepth = MAX_DEPTH);

    /// The compact JSON text of `node`, as node.dump() gives it, for log
    /// lines and messages: an array or object nested deeper than `maxDepth`
    /// levels is written as "[...]" or "{...}", and invalid UTF-8 in a string
    /// as U+FFFD. Never throws for any node.
    static std::string Dump(const nlohmann::json& node, int maxDepth = MAX_DEPTH);
};

} // namespace Tech::Vesk::Utils
