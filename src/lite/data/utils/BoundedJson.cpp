// BoundedJson: the depth-checked parse and the depth-bounded dump; and the
// JSON files of IOUtils. The one compile unit of data/utils that compiles
// nlohmann::json, which is slow to compile.
#include "lite/data/utils/BoundedJson.h"

#include <fmt/format.h>

#include <filesystem>

#include "lite/data/utils/FileOps.h"
#include "lite/data/utils/IOUtils.h"
#include "lite/log/Log.h"

namespace fs = std::filesystem;

namespace Tech::Vesk::Utils {

using Logger::Log;
using nlohmann::json;

namespace {

// Leaves number format, quoting and escaping to the library. An indent of -1 means compact; the
// library's default strict handler would throw on invalid UTF-8.
void scalarTo(std::string& out, const json& value) {
    out += value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Each array or object uses up one level and scalars use none, so the recursion is as bounded as
// `levelsLeft`. With 1 level, [[1]] becomes [[...]]: the outer array is opened at 1, the inner one
// reached at 0.
void dumpTo(std::string& out, const json& node, int levelsLeft) {
    if (node.is_array()) {
        // Tested before the level count, so an empty array is written in full even at the bound.
        if (node.empty()) {
            out += "[]";
        } else if (levelsLeft == 0) {
            out += "[...]";
        } else {
            out += '[';
            bool first = true;
            for (const json& item : node) {
                if (!first) out += ',';
                first = false;
                dumpTo(out, item, levelsLeft - 1);
            }
            out += ']';
        }
    } else if (node.is_object()) {
        if (node.empty()) {
            out += "{}";
        } else if (levelsLeft == 0) {
            out += "{...}";
        } else {
            out += '{';
            bool first = true;
            for (const auto& [key, value] : node.items()) {
                if (!first) out += ',';
                first = false;
                // Wrapping the key as a JSON string gives it the same quoting and escaping as a
                // string value.
                scalarTo(out, json(key));
                out += ':';
                dumpTo(out, value, levelsLeft - 1);
            }
            out += '}';
        }
    } else {
        scalarTo(out, node);
    }
}

} // namespace

json BoundedJson::Parse(std::string_view text, int maxDepth) {
    // The callback sees each array and object as it opens, with the number of
    // those already open around it.
    const json::parser_callback_t bound = [maxDepth](int depth, json::parse_event_t event, json&) {
        // With maxDepth 2, the third bracket of "[[[" arrives with depth 2 and throws, which
        // abandons the parse at that point.
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) && depth >= maxDepth)
            throw JsonDepthError(fmt::format("JSON text nested deeper than {0} levels", maxDepth));
        // Keeps the value; false would make the parser drop it from the result.
        return true;
    };
    return json::parse(text.data(), text.data() + text.size(), bound);
}

std::optional<json> BoundedJson::TryParse(std::string_view text, int maxDepth) {
    try {
        // Syntax and depth errors both derive from std::exception, so the caller gets the same
        // empty result for either.
        return Parse(text, maxDepth);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string BoundedJson::Dump(const json& node, int maxDepth) {
    std::string out;
    // The recursion stops on exactly 0. A negative count would step past that test and leave the
    // depth unbounded.
    dumpTo(out, node, maxDepth < 0 ? 0 : maxDepth);
    return out;
}

// ---- IOUtils' JSON files ---------------------------------------------------

void IOUtils::SerializeMethod(const std::string& filename, const nlohmann::json& graph) {
    if (Log::DebugEnabled()) Log::Debug("[SErialize] " + filename);
    fs::create_directories(detail::DirectoryOf(filename));
    // Unlike BoundedJson::Dump, this throws on invalid UTF-8. The text is complete before
    // ReplaceFile is called, so such a failure comes before the file is replaced.
    const std::string text = graph.dump();
    detail::ReplaceFile(filename, {}, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::optional<nlohmann::json> IOUtils::ReserializeMethod(const std::string& filename) {
    if (filename.empty() || !detail::IsFile(filename)) return std::nullopt;
    if (Log::DebugEnabled()) Log::Debug("[Reserialize] " + detail::FullName(filename));
    const std::vector<std::uint8_t> bytes = detail::ReadAll(filename);
    // Malformed content, an empty file included, throws json::parse_error to the caller; none is
    // returned only by the check above.
    return nlohmann::json::parse(bytes.begin(), bytes.end());
}

} // namespace Tech::Vesk::Utils
