/*
 * Turns the release state and the change journal into JSON and reads them back, accepting a value
 * only when each expected key is present with the right type and each path passes its check.
 * Reading goes through a small Reader that throws at the first mismatch; the FromJson methods turn
 * the throw into an empty result with a message. A journal embeds a whole state, so both readers
 * share stateOf. Manifest texts pass through as plain strings, and ReleaseStore::open checks them
 * later.
 */
#include "main/update/ReleaseState.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "main/update/ReleasePath.h"

namespace Tech::Vesk::Update {
namespace {

using nlohmann::json;

constexpr std::string_view kStateFormat = "vesk-release-state";
constexpr std::string_view kJournalFormat = "vesk-release-journal";

json optionalText(const std::optional<std::string>& text) { return text ? json(*text) : json(nullptr); }

/// Reads the JSON that ToJson wrote; any surprise throws std::invalid_argument.
struct Reader {
    // Held by reference, so a Reader must not outlive the JSON value it was made from.
    const json& node;

    const json& at(const char* key) const {
        // For a value that is not an object, nlohmann's find returns end() as well, so a list item
        // such as 5 is reported as a missing key.
        const auto it = node.find(key);
        if (it == node.end()) throw std::invalid_argument(std::string("no '") + key + "'");
        return *it;
    }
    std::string text(const char* key) const {
        const json& v = at(key);
        if (!v.is_string()) throw std::invalid_argument(std::string("'") + key + "' is not a text");
        return v.get<std::string>();
    }
    std::optional<std::string> optionalText(const char* key) const {
        // The key itself must be there: null means none, as ToJson writes it for an empty
        // optional, while a missing key is an error.
        const json& v = at(key);
        if (v.is_null()) return std::nullopt;
        return text(key);
    }
    int number(const char* key) const {
        const json& v = at(key);
        // Accepts 0 to 2147483647. A value such as 1.0 is a float to nlohmann and is refused, and
        // an unsigned one above the int64 range turns negative in get, so the lower bound catches
        // it. The cast below therefore keeps the value.
        if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > std::numeric_limits<int>::max())
            throw std::invalid_argument(std::string("'") + key + "' is not a count");
        return static_cast<int>(v.get<std::int64_t>());
    }
    bool flag(const char* key) const {
        const json& v = at(key);
        if (!v.is_boolean()) throw std::invalid_argument(std::string("'") + key + "' is not true or false");
        return v.get<bool>();
    }
    const json& list(const char* key) const {
        const json& v = at(key);
        if (!v.is_array()) throw std::invalid_argument(std::string("'") + key + "' is not a list");
        return v;
    }
    void format(std::string_view name) const {
        if (!node.is_object() || at("format") != name || at("version") != 1)
            throw std::invalid_argument("it is not a " + std::string(name) + " 1 file");
    }
};

void requirePath(std::string_view path, bool inUpdateFolder) {
    // The caller says which form is due: false for the place of a release file, true for sources,
    // backups and cleanup entries, which belong to the store's own folder.
    const auto problem = inUpdateFolder ? UpdateFolderPathProblem(path) : ReleasePathProblem(path);
    if (problem) throw std::invalid_argument("the path '" + std::string(path) + "' is refused: " + *problem);
}

ReleaseState stateOf(const json& node) {
    const Reader r{node};
    r.format(kStateFormat);
    ReleaseState state;
    state.installed = r.optionalText("installed");
    state.previous = r.optionalText("previous");
    state.trial = r.flag("trial");
    state.attempts = r.number("attempts");
    for (const json& item : r.list("touched")) {
        const Reader t{item};
        TouchedFile file{t.text("path"), t.flag("backedUp")};
        // A rollback later moves or deletes files at these paths, so each one is checked before it
        // enters the state.
        requirePath(file.path, false);
        state.touched.push_back(std::move(file));
    }
    for (const json& item : r.list("refused")) {
        const Reader t{item};
        state.refused.push_back({t.number("release"), t.text("reason")});
    }
    return state;
}

} // namespace

json ReleaseState::ToJson() const {
    // Starting from an array writes an empty list as [] and not as null, which Reader::list would
    // refuse.
    json touchedList = json::array();
    for (const TouchedFile& file : touched) touchedList.push_back({{"path", file.path}, {"backedUp", file.backedUp}});
    json refusedList = json::array();
    for (const RefusedRelease& r : refused) refusedList.push_back({{"release", r.release}, {"reason", r.reason}});
    return json{{"format", kStateFormat}, {"version", 1},
                {"installed", optionalText(installed)}, {"previous", optionalText(previous)},
                {"trial", trial}, {"attempts", attempts},
                {"touched", std::move(touchedList)}, {"refused", std::move(refusedList)}};
}

std::optional<ReleaseState> ReleaseState::FromJson(const json& node, std::string& error) {
    try {
        return stateOf(node);
    } catch (const std::exception& e) {
        // Exceptions of nlohmann derive from std::exception too, so they end here like the
        // Reader's own.
        error = e.what();
        return std::nullopt;
    }
}

json ReleaseJournal::ToJson() const {
    json stepList = json::array();
    for (const JournalStep& step : steps)
        stepList.push_back({{"path", step.path}, {"from", optionalText(step.from)}, {"backup", optionalText(step.backup)}});
    return json{{"format", kJournalFormat}, {"version", 1}, {"kind", kind}, {"release", release},
                {"steps", std::move(stepList)}, {"after", after.ToJson()}, {"cleanup", cleanup}};
}

std::optional<ReleaseJournal> ReleaseJournal::FromJson(const json& node, std::string& error) {
    try {
        const Reader r{node};
        r.format(kJournalFormat);
        ReleaseJournal journal;
        journal.kind = r.text("kind");
        if (journal.kind != "apply" && journal.kind != "rollback")
            throw std::invalid_argument("the kind '" + journal.kind + "' is neither apply nor rollback");
        journal.release = r.number("release");
        for (const json& item : r.list("steps")) {
            const Reader s{item};
            JournalStep step{s.text("path"), s.optionalText("from"), s.optionalText("backup")};
            requirePath(step.path, false);
            if (step.from) requirePath(*step.from, true);
            if (step.backup) requirePath(*step.backup, true);
            journal.steps.push_back(std::move(step));
        }
        // The embedded state carries its own format and version and is checked as strictly as
        // state.json.
        journal.after = stateOf(r.at("after"));
        for (const json& item : r.list("cleanup")) {
            if (!item.is_string()) throw std::invalid_argument("a cleanup path is not a text");
            requirePath(item.get<std::string>(), true);
            journal.cleanup.push_back(item.get<std::string>());
        }
        return journal;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

} // namespace Tech::Vesk::Update
