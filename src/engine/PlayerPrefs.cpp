/*
 * Holds the preferences in one process-wide state, a map from key to int, float or string, and
 * carries it to and from a JSON file. LoadPlayerPrefs resets that state and sets the file path;
 * setters and deletions change the map and mark it dirty; Save writes only when it is dirty, and
 * ClosePlayerPrefs saves, then resets. The JSON has one section per type, so the section decides
 * whether a number comes back as int or float.
 */
#include "engine/PlayerPrefs.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <stdexcept>
#include <variant>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/internal/AtomicFile.h"
#include "engine/internal/BoundedJson.h"
#include "engine/internal/PlayerPrefsFile.h"

namespace Engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Prefs {
    // The transparent std::less<> lets a string_view be looked up without building a std::string.
    std::map<std::string, Value, std::less<>> values;
    std::filesystem::path file;  // empty while no player runs
    // Cleared by a successful write or a reset; a failed write leaves it set, so the next Save
    // tries again.
    bool dirty = false;
};

Prefs& prefs() {
    static Prefs state;
    return state;
}

// nlohmann's dump() throws on a string that is not valid UTF-8, so a trial dump serves as the
// check. Setters run it early, which keeps the dump in Save from throwing on their texts.
bool validUtf8(std::string_view text) {
    try {
        (void)nlohmann::json(std::string(text)).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

// Checks the key before touching the state, so a refused key changes nothing. Assigning the
// variant replaces the type as well: after SetInt then SetFloat on one key, only the float
// remains.
void store(std::string_view key, Value value) {
    if (!validUtf8(key)) throw std::invalid_argument("PlayerPrefs: a key must be UTF-8 text");
    auto& state = prefs();
    auto it = state.values.find(key);
    if (it == state.values.end()) state.values.emplace(std::string(key), std::move(value));
    else it->second = std::move(value);
    state.dirty = true;
}

// Null both for an absent key and for a key holding another type, so the getters fall back to the
// default in either case.
template <class T>
const T* find(std::string_view key) {
    auto& values = prefs().values;
    auto it = values.find(key);
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}

// Floats JSON cannot hold are kept as texts in the "floats" section.
nlohmann::json floatJson(float v) {
    // nlohmann writes a non-finite number as null, which floatOf refuses, and the next load would
    // then drop the whole file.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    // Widening is exact, so the value survives the round trip: 0.1f is written as
    // 0.10000000149011612 and narrows back to 0.1f.
    return static_cast<double>(v);
}

bool floatOf(const nlohmann::json& j, float& out) {
    if (j.is_number()) {
        out = static_cast<float>(j.get<double>());
        return true;
    }
    if (!j.is_string()) return false;
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") out = std::numeric_limits<float>::quiet_NaN();
    else if (s == "Infinity") out = std::numeric_limits<float>::infinity();
    else if (s == "-Infinity") out = -std::numeric_limits<float>::infinity();
    else return false;
    return true;
}

} // namespace

void PlayerPrefs::SetInt(std::string_view key, int value) { store(key, value); }
void PlayerPrefs::SetFloat(std::string_view key, float value) { store(key, value); }
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    // Checked before store, so a refused text leaves the key's old value in place.
    if (!validUtf8(value)) throw std::invalid_argument("PlayerPrefs: a string value must be UTF-8 text");
    store(key, std::string(value));
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    const int* v = find<int>(key);
    return v ? *v : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const float* v = find<float>(key);
    return v ? *v : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    const std::string* v = find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

// True for a value of any type, so a getter of another type can still return its default.
bool PlayerPrefs::HasKey(std::string_view key) { return prefs().values.contains(key); }

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto& state = prefs();
    if (auto it = state.values.find(key); it != state.values.end()) {
        state.values.erase(it);
        state.dirty = true;
    }
}

void PlayerPrefs::DeleteAll() {
    auto& state = prefs();
    // Must be tested before clear(); clearing an already empty map causes no write.
    if (!state.values.empty()) state.dirty = true;
    state.values.clear();
}

bool PlayerPrefs::Save() {
    auto& state = prefs();
    // Comes before the path check: without changes, Save succeeds even while no player runs.
    if (!state.dirty) return true;
    if (state.file.empty()) {
        Debug::LogError("PlayerPrefs::Save: no player runs, so there is no data folder to save to");
        return false;
    }
    // Explicit objects make an empty section appear as {}; a default json value would be null,
    // which the load refuses.
    nlohmann::json ints = nlohmann::json::object(), floats = nlohmann::json::object(),
                   strings = nlohmann::json::object();
    for (const auto& [key, value] : state.values) {
        if (auto* i = std::get_if<int>(&value)) ints[key] = *i;
        else if (auto* f = std::get_if<float>(&value)) floats[key] = floatJson(*f);
        else strings[key] = std::get<std::string>(value);
    }
    const nlohmann::json file = {{"ints", ints}, {"floats", floats}, {"strings", strings}};
    const std::string text = file.dump(1, '\t');
    std::string error;
    if (!detail::WriteFileAtomically(state.file, text, error)) {
        Debug::LogError("PlayerPrefs::Save: " + error);
        return false;
    }
    state.dirty = false;
    return true;
}

namespace detail {

void LoadPlayerPrefs(const std::filesystem::path& dataFolder) {
    auto& state = prefs();
    state = Prefs{};
    // Set before the file is opened, so that Save has its target even when no file exists yet.
    state.file = dataFolder / PlayerPrefs::kFileName;
    std::ifstream in(state.file, std::ios::binary);
    if (!in) return;  // no preferences yet
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    const nlohmann::json file = ParseBoundedJson(text.str(), error);
    // Also drops the entries read so far, so a load takes the whole file or nothing. The dirty
    // flag stays false.
    auto refuse = [&](const std::string& why) {
        Debug::LogError("PlayerPrefs: cannot read '" + state.file.string() + "' (" + why +
                        "); starting without preferences");
        state.values.clear();
    };
    if (file.is_discarded()) return refuse(error);
    if (!file.is_object()) return refuse("not a JSON object");
    // nlohmann's default object iterates in sorted order, so a key present in several sections
    // ends with the value from the last of floats, ints, strings.
    for (const auto& [section, entries] : file.items()) {
        if (section != "ints" && section != "floats" && section != "strings") continue;  // a newer build's
        if (!entries.is_object()) return refuse("section \"" + section + "\" is not an object");
        for (const auto& [key, value] : entries.items()) {
            float f;
            if (section == "ints" && value.is_number_integer() && value.get<int64_t>() >= std::numeric_limits<int>::min() &&
                value.get<int64_t>() <= std::numeric_limits<int>::max())
                state.values[key] = static_cast<int>(value.get<int64_t>());
            else if (section == "floats" && floatOf(value, f)) state.values[key] = f;
            else if (section == "strings" && value.is_string()) state.values[key] = value.get<std::string>();
            else return refuse("\"" + key + "\" in \"" + section + "\" has a value of the wrong type");
        }
    }
}

void ClosePlayerPrefs() {
    // Must precede the reset, which discards both the values and the path. The result is ignored:
    // after a failed write the changes are dropped.
    PlayerPrefs::Save();
    prefs() = Prefs{};
}

} // namespace detail
} // namespace Engine
