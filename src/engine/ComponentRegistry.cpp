/*
 * Keeps one table from name to component factory, fields and messages, plus a reverse map from C++
 * type to name. Look-ups by name go straight to the entry; those by component turn its dynamic
 * type into a name first. A type must be registered before fields or messages are added to it, and
 * entries are not removed, so a name in the reverse map has an entry. Look-ups make sure the
 * built-in types are present, while typed registration works on the raw table.
 */
#include "engine/ComponentRegistry.h"

#include <map>
#include <typeindex>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/TypeName.h"

namespace Engine {

void RegisterBuiltinComponents();  // in BuiltinComponents.cpp

namespace {

struct Entry {
    ComponentRegistry::Factory factory;
    const std::type_info* type = nullptr;  // null for a bare factory
    // Held by pointer, so what Fields and FindField hand out survives growth of the vector.
    // Describing a field of the same name again destroys the old object.
    std::vector<std::unique_ptr<ComponentField>> fields;
    std::vector<std::unique_ptr<ComponentMessage>> messages;
};

struct Table {
    // The transparent std::less<> lets a string_view be looked up without building a string, and
    // the map's order makes names() sorted.
    std::map<std::string, Entry, std::less<>> byName;
    std::unordered_map<std::type_index, std::string> nameOfType;
};

Table& rawTable() {
    static Table table;
    return table;
}

// Function-local, so registrations from static initialisers find it built;
// the engine's own types are added on first use.
Table& table() {
    static const bool builtins = [] {
        RegisterBuiltinComponents();
        return true;
    }();
    (void)builtins;
    return rawTable();
}

} // namespace

bool ComponentRegistry::Register(std::string name, Factory factory) {
    // Refused here because Create calls the stored factory without testing it.
    if (!factory) return false;
    auto& t = table();
    auto [it, added] = t.byName.try_emplace(std::move(name));
    if (!added) {
        Debug::LogWarning("Component type '" + it->first + "' is already registered");
        return false;
    }
    it->second.factory = std::move(factory);
    return true;
}

bool ComponentRegistry::registerType(std::string name, const std::type_info& type, Factory factory) {
    // The built-in registrations run inside table()'s first call and reach
    // the raw table directly.
    auto& t = rawTable();
    auto [it, added] = t.byName.try_emplace(std::move(name));
    if (!added) {
        Debug::LogWarning("Component type '" + it->first + "' is already registered");
        return false;
    }
    it->second.factory = std::move(factory);
    it->second.type = &type;
    // Keeps the first name of a type registered twice: after "A" and then "B", both names create
    // it, but NameOf gives "A" and described fields go to the entry of "A".
    t.nameOfType.try_emplace(std::type_index(type), it->first);
    return true;
}

void ComponentRegistry::requireRegistered(const std::type_info& type) {
    if (!rawTable().nameOfType.contains(std::type_index(type)))
        throw std::logic_error("ComponentRegistry::Describe<" + TypeName(type) +
                               ">: register the type with Register<T>(name) first");
}

void ComponentRegistry::addField(const std::type_info& type, std::unique_ptr<ComponentField> field) {
    auto& t = rawTable();
    // Describe has already checked the type; at() would throw std::out_of_range for an
    // unregistered one.
    auto& entry = t.byName.find(t.nameOfType.at(std::type_index(type)))->second;
    for (auto& existing : entry.fields) {
        if (existing->name() == field->name()) {
            // Replacing in place keeps the order: speed, icon, then speed again still lists speed
            // first.
            existing = std::move(field);
            return;
        }
    }
    entry.fields.push_back(std::move(field));
}

void ComponentRegistry::addMessage(const std::type_info& type, std::unique_ptr<ComponentMessage> message) {
    auto& t = rawTable();
    auto& entry = t.byName.find(t.nameOfType.at(std::type_index(type)))->second;
    for (auto& existing : entry.messages) {
        if (existing->name() == message->name()) {
            existing = std::move(message);
            return;
        }
    }
    entry.messages.push_back(std::move(message));
}

const ComponentMessage* ComponentRegistry::FindMessage(const Component& component, std::string_view message) {
    auto& t = table();
    // typeid gives the exact dynamic type, so an unregistered class derived from a registered one
    // finds no messages.
    const auto name = t.nameOfType.find(std::type_index(typeid(component)));
    if (name == t.nameOfType.end()) return nullptr;
    for (const auto& m : t.byName.find(name->second)->second.messages)
        if (m->name() == message) return m.get();
    return nullptr;
}

std::shared_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto& t = table();
    auto it = t.byName.find(name);
    return it == t.byName.end() ? nullptr : it->second.factory();
}

bool ComponentRegistry::Contains(std::string_view name) { return table().byName.contains(name); }

std::vector<std::string> ComponentRegistry::names() {
    std::vector<std::string> names;
    for (const auto& entry : table().byName) names.push_back(entry.first);
    return names;
}

std::string ComponentRegistry::NameOf(const Component& component) {
    auto& t = table();
    auto it = t.nameOfType.find(std::type_index(typeid(component)));
    // Components known just by a bare factory have no reverse entry and give an empty name.
    return it == t.nameOfType.end() ? std::string() : it->second;
}

std::vector<const ComponentField*> ComponentRegistry::Fields(std::string_view name) {
    std::vector<const ComponentField*> out;
    auto& t = table();
    if (auto it = t.byName.find(name); it != t.byName.end())
        for (const auto& field : it->second.fields) out.push_back(field.get());
    return out;
}

const ComponentField* ComponentRegistry::FindField(std::string_view name, std::string_view field) {
    for (const ComponentField* f : Fields(name))
        if (f->name() == field) return f;
    return nullptr;
}

namespace detail {

std::string typeNameOf(const std::type_info& type) { return TypeName(type); }

// A failure can leave out partly filled: [1, 2, "x"] with count 3 stores 1 and 2, then returns
// false. readValue therefore reads into a local array and assigns its result after success.
bool readFloats(const nlohmann::json& value, float* out, size_t count, std::string& error) {
    if (!value.is_array() || value.size() != count) {
        error = "expected an array of " + std::to_string(count) + " numbers";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        if (!value[i].is_number()) {
            error = "expected an array of " + std::to_string(count) + " numbers";
            return false;
        }
        out[i] = value[i].get<float>();
    }
    return true;
}

} // namespace detail
} // namespace Engine
