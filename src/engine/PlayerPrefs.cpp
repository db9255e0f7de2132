#include "engine/PlayerPrefs.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/internal/BoundedJson.h"

namespace Engine {

namespace {

using json = nlohmann::json;

struct Prefs {
    std::optional<json> values;  // none until first use
    bool dirty = false;
};

Prefs& prefs() {
    static Prefs p;
    return p;
}

std::filesystem::path file() { return Application::dataPath() / std::string(PlayerPrefs::kFileName); }

json& values() {
    auto& p = prefs();
    if (p.values) return *p.values;
    p.values = json::object();
    std::error_code ec;
    if (!std::filesystem::exists(file(), ec)) return *p.values;
    // Preferences are small; a file far larger than any is not theirs.
    const auto size = std::filesystem::file_size(file(), ec);
    std::string text(ec || size > (1u << 20) ? 0 : size, '\0');
    std::ifstream(file(), std::ios::binary).read(text.data(), static_cast<std::streamsize>(text.size()));
    std::string error;
    json read = detail::ParseBoundedJson(text, error);
    if (read.is_object()) *p.values = std::move(read);
    else Debug::LogWarning("PlayerPrefs: " + file().string() + " is not a preferences file; starting empty");
    return *p.values;
}

const json* find(std::string_view key) {
    const json& all = values();
    const auto it = all.find(key);
    return it == all.end() ? nullptr : &*it;
}

void store(std::string_view key, json value) {
    values()[std::string(key)] = std::move(value);
    prefs().dirty = true;
}

} // namespace

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) {
    const json* v = find(key);
    return v && v->is_string() ? v->get<std::string>() : std::string(fallback);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) { store(key, std::string(value)); }

int PlayerPrefs::GetInt(std::string_view key, int fallback) {
    const json* v = find(key);
    return v && v->is_number_integer() ? v->get<int>() : fallback;
}
void PlayerPrefs::SetInt(std::string_view key, int value) { store(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float fallback) {
    const json* v = find(key);
    return v && v->is_number() ? v->get<float>() : fallback;
}
void PlayerPrefs::SetFloat(std::string_view key, float value) { store(key, static_cast<double>(value)); }

bool PlayerPrefs::HasKey(std::string_view key) { return find(key) != nullptr; }

void PlayerPrefs::DeleteKey(std::string_view key) {
    if (values().erase(std::string(key)) > 0) prefs().dirty = true;
}

void PlayerPrefs::DeleteAll() {
    values() = json::object();
    prefs().dirty = true;
}

void PlayerPrefs::Save() {
    const std::string text = values().dump(1);
    const auto target = file();
    const auto temporary = std::filesystem::path(target.string() + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            Debug::LogError("PlayerPrefs: cannot write " + temporary.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        Debug::LogError("PlayerPrefs: cannot replace " + target.string() + ": " + ec.message());
        return;
    }
    prefs().dirty = false;
}

void PlayerPrefs::SaveAndForget() {
    if (prefs().values && prefs().dirty) Save();
    prefs() = Prefs{};
}

} // namespace Engine
