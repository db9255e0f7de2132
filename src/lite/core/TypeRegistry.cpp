/*
 * Keeps one process-wide set of type descriptors and uses them to cast objects and to read or
 * write their members. Registration fills the descriptors under a single mutex, and Find and
 * FindByName look them up under the same one. Member access first casts the object to the type
 * that owns the member, following the base links, and then calls the stored accessor. The walks
 * over bases and members take no lock, so a type's registration must be finished before other
 * threads use its descriptor.
 */
#include "lite/core/TypeRegistry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "lite/core/TypeName.h"

namespace Tech::Vesk::Reflection {

namespace {

// `types` owns the descriptors and the two maps only point to them. Nothing is ever taken out of
// `types`, so a descriptor pointer handed out stays valid for the life of the process.
struct RegistryState {
    std::mutex mutex;
    std::vector<std::unique_ptr<TypeDescriptor>> types; // registration order
    std::unordered_map<std::type_index, TypeDescriptor*> byType;
    std::map<std::string, TypeDescriptor*, std::less<>> byName;
};

// Never destroyed: descriptors are read by static objects until the very end.
RegistryState& state() {
    // Created on the first call, so registrations made during static initialization find it ready
    // whatever their order.
    static RegistryState* s = new RegistryState();
    return *s;
}

// "Game.Box<Game.Item>" -> "Box<Game.Item>": the last dot outside brackets.
std::string shortOfDotted(std::string_view name) {
    size_t start = 0;
    int depth = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(') ++depth;
        else if (c == '>' || c == ')') --depth;
        else if (c == '.' && depth == 0) start = i + 1;
    }
    return std::string(name.substr(start));
}

// Returns a view into the caller's text, which must outlive it.
std::string_view trim(std::string_view text) {
    auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

template <class N>
bool parseNumber(std::string_view text, N& out) {
    text = trim(text);
    // from_chars does not accept a leading plus, so one is removed. The plus in "+-5" is kept so
    // that the text fails instead of reading as -5.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text has to be used up, so "12x" fails, as does a number too large for N.
    return ec == std::errc() && end == text.data() + text.size();
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The sizes must be compared first, since std::equal reads as many characters from `b` as `a`
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The text as a value of the kind's exact type; empty when it does not parse.
std::any parseText(ValueKind kind, std::string_view text) {
    switch (kind) {
    case ValueKind::Bool: {
        auto t = trim(text);
        if (equalsIgnoreCase(t, "True")) return true;
        if (equalsIgnoreCase(t, "False")) return false;
        return {};
    }
    case ValueKind::Int32: {
        std::int32_t v = 0;
        return parseNumber(text, v) ? std::any(v) : std::any();
    }
    case ValueKind::Int64: {
        std::int64_t v = 0;
        return parseNumber(text, v) ? std::any(v) : std::any();
    }
    case ValueKind::Float: {
        float v = 0;
        return parseNumber(text, v) ? std::any(v) : std::any();
    }
    case ValueKind::Double: {
        double v = 0;
        return parseNumber(text, v) ? std::any(v) : std::any();
    }
    case ValueKind::String:
        // Strings are kept as they are, with surrounding spaces, and copied so that the value does
        // not depend on the caller's text.
        return std::string(text);
    case ValueKind::Other:
        break;
    }
    return {};
}

} // namespace

// ---- ObjectRef -------------------------------------------------------------

void* ObjectRef::CastTo(const TypeDescriptor& target) const {
    return type_ && ptr_ ? type_->CastTo(ptr_, target) : nullptr;
}

// ---- Member ----------------------------------------------------------------

std::any Member::Get(const ObjectRef& obj) const {
    // The accessor expects a pointer to the owning class, and the address of a base part can
    // differ from that of the whole object. An object of an unrelated type gives null, hence an
    // empty value.
    void* p = obj.CastTo(Owner());
    return p ? getValue(p) : std::any();
}

bool Member::Set(const ObjectRef& obj, const std::any& value) const {
    if (!canWrite_) return false;
    void* p = obj.CastTo(Owner());
    return p && setValue(p, value);
}

std::string Member::GetText(const ObjectRef& obj) const {
    void* p = obj.CastTo(Owner());
    return p ? getText(p) : std::string();
}

bool Member::SetText(const ObjectRef& obj, std::string_view text) const {
    // The value is parsed to the exact type of the member's kind before it goes through Set, which
    // still refuses a read-only member.
    std::any value = parseText(kind_, text);
    // An empty value would store the zero value: a text that does not parse stores nothing.
    return value.has_value() && Set(obj, value);
}

// ---- TypeDescriptor --------------------------------------------------------

std::vector<const TypeDescriptor*> TypeDescriptor::Bases() const {
    std::vector<const TypeDescriptor*> out;
    out.reserve(bases_.size());
    for (const BaseLink& link : bases_) out.push_back(link.type);
    return out;
}

bool TypeDescriptor::IsA(const TypeDescriptor& other) const {
    // Descriptors are compared by address, which works because ensure makes just one for each
    // type.
    if (this == &other) return true;
    for (const BaseLink& link : bases_)
        if (link.type->IsA(other)) return true;
    return false;
}

void* TypeDescriptor::CastTo(void* obj, const TypeDescriptor& target) const {
    if (!obj) return nullptr;
    if (this == &target) return obj;
    // IsA picks the base that leads to the target, and each upcast then moves the pointer one
    // level. If several bases lead there, the one registered first is taken.
    for (const BaseLink& link : bases_)
        if (link.type->IsA(target)) return link.type->CastTo(link.upcast(obj), target);
    return nullptr;
}

// A type's own members are searched before its bases, so a derived member hides a base member of
// the same name. Fields and properties are matched separately and may share a name.
const Member* TypeDescriptor::findMember(std::string_view name, bool property) const {
    for (const auto& member : members_)
        if (member->IsProperty() == property && member->Name() == name) return member.get();
    for (const BaseLink& link : bases_)
        if (const Member* found = link.type->findMember(name, property)) return found;
    return nullptr;
}

const Member* TypeDescriptor::FindField(std::string_view name) const { return findMember(name, false); }

const Member* TypeDescriptor::FindProperty(std::string_view name) const { return findMember(name, true); }

// Lists only the members registered on this type itself; inherited ones are reached through
// Bases().
std::vector<const Member*> TypeDescriptor::Members() const {
    std::vector<const Member*> out;
    out.reserve(members_.size());
    for (const auto& member : members_) out.push_back(member.get());
    return out;
}

// ---- TypeRegistry ----------------------------------------------------------

TypeDescriptor& TypeRegistry::ensure(const std::type_info& type, detail::Factory factory) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.byType.find(std::type_index(type));
    if (it != s.byType.end()) {
        // Registering a type again returns the same descriptor. It can supply a factory that was
        // missing but does not replace one already set.
        if (!it->second->factory_) it->second->factory_ = factory;
        return *it->second;
    }
    std::unique_ptr<TypeDescriptor> created(new TypeDescriptor(type));
    created->qualifiedName_ = QualifiedName(type);
    created->shortName_ = ShortName(type);
    created->factory_ = factory;
    // Taken before the move. The descriptor lives on the heap, so the reference survives the
    // vector growing.
    TypeDescriptor& ref = *created;
    s.types.push_back(std::move(created));
    s.byType.emplace(std::type_index(type), &ref);
    s.byName.emplace(ref.qualifiedName_, &ref); // keeps an earlier holder of the name
    return ref;
}

void TypeRegistry::rename(TypeDescriptor& type, std::string_view qualifiedName) {
    if (type.qualifiedName_ == qualifiedName) return;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto old = s.byName.find(type.qualifiedName_);
    // The name may be held by another type registered earlier, and that entry must stay.
    if (old != s.byName.end() && old->second == &type) s.byName.erase(old);
    type.qualifiedName_ = std::string(qualifiedName);
    type.shortName_ = shortOfDotted(qualifiedName);
    // If another type already holds the new name, it keeps the entry, and this type is then found
    // only by its type_info.
    s.byName.emplace(type.qualifiedName_, &type);
}

void TypeRegistry::addBase(TypeDescriptor& type, const TypeDescriptor& base, detail::Upcast upcast) {
    std::lock_guard lock(state().mutex);
    // Adding the same base twice changes nothing, and the first upcast stays in use.
    for (const auto& link : type.bases_)
        if (link.type == &base) return;
    type.bases_.push_back({&base, upcast});
}

void TypeRegistry::addMember(TypeDescriptor& type, std::unique_ptr<Member> member) {
    std::lock_guard lock(state().mutex);
    // The first member of a given name and sort wins; a later duplicate is destroyed on return.
    for (const auto& existing : type.members_)
        if (existing->IsProperty() == member->IsProperty() && existing->Name() == member->Name()) return;
    // The owner must be set before the member is used, because Get, Set and the text forms cast
    // the object to it.
    member->owner_ = &type;
    type.members_.push_back(std::move(member));
}

const TypeDescriptor* TypeRegistry::Find(const std::type_info& type) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    auto it = s.byType.find(std::type_index(type));
    return it == s.byType.end() ? nullptr : it->second;
}

const TypeDescriptor* TypeRegistry::FindByName(std::string_view qualifiedName) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Matches the full current name exactly, so a renamed type is no longer found under its old
    // one.
    auto it = s.byName.find(qualifiedName);
    return it == s.byName.end() ? nullptr : it->second;
}

} // namespace Tech::Vesk::Reflection
