/*
 * Implements the scene tree: ownership links between objects, activation, components, messages and
 * teardown. Parents hold their children strongly and children point back weakly, while scene
 * objects are also listed in the world, whose root list stands in for a parent's child list.
 * Changes to parent, active flag or components first update these links and then call Lifecycle,
 * which brings the component hooks in line with the new state. Templates go through the same tree
 * code but skip the world lists and Lifecycle.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/internal/Alive.h"
#include "engine/internal/Lifecycle.h"
#include "engine/internal/World.h"

namespace Engine {
namespace {

using ConstObjects = std::vector<std::shared_ptr<const GameObject>>;

// Adds an object before its children, in sibling order. Without includeInactive an inactive object
// ends its whole branch, since nothing below it can be active in the hierarchy; a template then
// yields an empty list.
void collectSubtree(const std::shared_ptr<const GameObject>& object, bool includeInactive, ConstObjects& out) {
    if (!detail::alive(object) || (!includeInactive && !object->activeInHierarchy())) return;
    out.push_back(object);
    for (int i = 0; i < object->childCount(); ++i) collectSubtree(object->GetChild(i), includeInactive, out);
}

std::string quoted(const std::string& name) { return "'" + name + "'"; }

} // namespace

GameObject::GameObject(std::string name, bool isTemplate) : Object(std::move(name)), template_(isTemplate) {}

GameObject::~GameObject() = default;

std::shared_ptr<GameObject> GameObject::Create(std::string name) {
    std::shared_ptr<GameObject> object(new GameObject(std::move(name), false));
    auto& world = detail::world();
    world.objects.push_back(object);
    world.roots.push_back(object);
    return object;
}

std::shared_ptr<GameObject> GameObject::CreateTemplate(std::string name) {
    // Not entered in any world list, so the returned pointer is what keeps a template root alive.
    return std::shared_ptr<GameObject>(new GameObject(std::move(name), true));
}

RectTransform& GameObject::AddRectTransform() {
    if (!rect_) rect_ = std::make_unique<RectTransform>();
    return *rect_;
}

std::shared_ptr<GameObject> GameObject::Find(std::string_view name) {
    // "/a/b" becomes rooted with first "a" and rest "b"; "a" alone leaves no slash and compares
    // just the object's name.
    const bool rooted = name.starts_with('/');
    if (rooted) name.remove_prefix(1);
    const auto slash = name.find('/');
    const std::string_view first = name.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : name.substr(slash + 1);
    for (const auto& object : std::vector(detail::world().objects)) {
        if (!detail::alive(object) || !object->activeInHierarchy() || object->name() != first) continue;
        if (rooted && object->parent()) continue;
        if (slash == std::string_view::npos) return object;
        // When this object has no active match for the rest of the path, the loop goes on to the
        // next object of the same first name.
        if (auto found = object->FindChild(rest); found && found->activeInHierarchy()) return found;
    }
    return nullptr;
}

int GameObject::SendMessage(std::string_view method, const std::any& argument, SendMessageOptions options) {
    int received = 0;
    if (detail::alive(self()) && activeInHierarchy()) {
        // Iterates over a copy, so a receiver may add or remove components during delivery. One
        // destroyed meanwhile is caught by the alive test, and one added meanwhile doesn't get
        // this message.
        for (const auto& component : components()) {
            if (!detail::alive(component)) continue;
            const ComponentMessage* message = ComponentRegistry::FindMessage(*component, method);
            if (!message) continue;
            const std::string where = "SendMessage " + std::string(method) + " to " + quoted(name()) + ": " +
                                      ComponentRegistry::NameOf(*component) + "." + std::string(method);
            std::string error;
            try {
                // A rejected argument doesn't count as received. If that was the sole receiver,
                // RequireReceiver logs the missing receiver as well.
                if (message->Deliver(*component, argument, error)) ++received;
                else Debug::LogError(where + " " + error);
            } catch (const std::exception& e) {
                // A receiver that threw did take the message, so it counts.
                ++received;
                Debug::LogError(where + " threw: " + e.what());
            } catch (...) {
                ++received;
                Debug::LogError(where + " threw an exception that is not a std::exception");
            }
        }
    }
    if (received == 0 && options == SendMessageOptions::RequireReceiver)
        Debug::LogError("SendMessage " + std::string(method) + " has no receiver on " + quoted(name()));
    return received;
}

void GameObject::setName(std::string name) {
    for (const auto& component : components_) component->assignName(name);
    assignName(std::move(name));
}

bool GameObject::SetParent(const std::shared_ptr<GameObject>& parent, bool worldPositionStays) {
    if (isDestroyed() || destroying_) return false;
    if (parent) {
        if (!detail::alive(parent) || parent->destroying_) {
            Debug::LogError("Can't set the parent of " + quoted(name()) + ": the new parent is destroyed");
            return false;
        }
        if (parent->template_ != template_) {
            Debug::LogError("Can't set the parent of " + quoted(name()) + " to " + quoted(parent->name()) +
                            ": a template and a scene object never parent each other");
            return false;
        }
        // Walks up from the new parent, starting with the parent itself; meeting this object there
        // would mean closing a cycle, in which strong child pointers would keep the loop alive.
        for (auto p = parent; p; p = p->parent()) {
            if (p.get() == this) {
                Debug::LogError("Can't set the parent of " + quoted(name()) + " to " + quoted(parent->name()) +
                                ": it lies in its own subtree");
                return false;
            }
        }
    }
    // Setting the same parent again succeeds without moving the object to the end of its siblings.
    if (parent_.lock() == parent) return true;
    // Read before the links change, since the world position depends on the old parent.
    const Vector3 worldPosition = transform_.position();
    // Holds a reference while the object is in no sibling list; for a template child the old
    // parent's list may have been its last owner.
    auto me = self();
    unlinkFromParent();
    parent_ = parent;
    detail::placementChanged();
    // With parent_ already replaced, siblings gives the new list: the parent's children, or the
    // scene roots for null. A template root has none.
    if (auto* list = siblings()) list->push_back(me);
    if (worldPositionStays) transform_.setPosition(worldPosition);
    // Comes last so that hooks see the finished placement.
    if (!template_) detail::Lifecycle::syncTree(*this);
    return true;
}

std::shared_ptr<GameObject> GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("child index " + std::to_string(index) + " is out of range (" +
                                std::to_string(childCount()) + " children)");
    return children_[static_cast<size_t>(index)];
}

// Descends one segment per pass, taking the first live child of that name without backtracking:
// for "a/b", if the first "a" has no "b", a second "a" is not tried. An empty segment, as in
// "a//b" or "a/", gives null.
std::shared_ptr<GameObject> GameObject::FindChild(std::string_view path) const {
    const GameObject* node = this;
    std::shared_ptr<GameObject> found;
    while (true) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        if (segment.empty()) return nullptr;
        found = nullptr;
        for (const auto& c : node->children_) {
            if (detail::alive(c) && c->name() == segment) {
                found = c;
                break;
            }
        }
        if (!found || slash == std::string_view::npos) return found;
        node = found.get();
        path.remove_prefix(slash + 1);
    }
}

std::vector<std::shared_ptr<GameObject>>* GameObject::siblings() const {
    if (auto p = parent_.lock()) return &p->children_;
    return template_ ? nullptr : &detail::world().roots;
}

// Gives 0 for a template root, which has no list, and -1 for an object no longer in its list, such
// as a destroyed one.
int GameObject::siblingIndex() const {
    const auto* list = siblings();
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::setSiblingIndex(int index) {
    auto* list = siblings();
    if (isDestroyed() || !list) return;
    auto me = self();
    // Removal comes first, so the index means the final position. Moving A to 2 in A, B, C leaves
    // B, C, and inserting at 2 gives B, C, A; an index of 9 is clamped to the same place.
    detail::eraseItem(*list, this);
    index = std::clamp(index, 0, static_cast<int>(list->size()));
    list->insert(list->begin() + index, me);
}

void GameObject::unlinkFromParent() {
    // Must run before parent_ is reset, because siblings finds the list through it.
    if (auto* list = siblings()) detail::eraseItem(*list, this);
    parent_.reset();
    detail::placementChanged();
}

bool GameObject::activeInHierarchy() const {
    if (isDestroyed() || !activeSelf_ || template_) return false;
    for (auto p = parent_.lock(); p; p = p->parent_.lock())
        if (!p->activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    // The flag changes before the sync, which needs the new state to decide which hooks are due.
    activeSelf_ = active;
    if (!isDestroyed() && !template_) detail::Lifecycle::syncTree(*this);
}

void GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31)
        throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
    layer_ = layer;
}

bool GameObject::canAddComponent() const {
    if (!isDestroyed() && !destroying_) return true;
    Debug::LogError("Can't add a component to " + quoted(name()) + ": it is destroyed");
    return false;
}

std::shared_ptr<Component> GameObject::AddComponent(std::string_view typeName) {
    if (!canAddComponent()) return nullptr;
    auto component = ComponentRegistry::Create(typeName);
    if (!component) {
        Debug::LogError("Can't add component '" + std::string(typeName) + "' to " + quoted(name()) +
                        ": no component type is registered under that name");
        return nullptr;
    }
    attachComponent(component);
    return component;
}

void GameObject::attachComponent(const std::shared_ptr<Component>& component) {
    // Owner, name and list entry are set before the sync, so Awake and OnEnable can already use
    // the object and find the component on it.
    component->gameObject_ = self();
    component->assignName(name());
    components_.push_back(component);
    if (template_) return;  // a template's components wait for Instantiate
    detail::world().components.push_back(component);
    detail::Lifecycle::sync(*component);
}

void GameObject::detachComponent(const Component& component) { detail::eraseItem(components_, &component); }

std::vector<std::shared_ptr<const GameObject>> GameObject::subtree(bool includeInactive) const {
    ConstObjects out;
    collectSubtree(std::static_pointer_cast<const GameObject>(shared_from_this()), includeInactive, out);
    return out;
}

std::vector<std::shared_ptr<const GameObject>> GameObject::ancestry(bool includeInactive) const {
    ConstObjects out;
    std::shared_ptr<const GameObject> node = std::static_pointer_cast<const GameObject>(shared_from_this());
    // Inactive ancestors are left out but don't stop the climb, so an active parent of an inactive
    // object is still reported.
    for (; node; node = node->parent())
        if (detail::alive(node) && (includeInactive || node->activeInHierarchy())) out.push_back(node);
    return out;
}

void GameObject::destroyNow() {
    // Stops re-entry when a hook run during teardown destroys this object again. The flag also
    // makes SetParent and canAddComponent refuse from here on.
    if (destroying_) return;
    destroying_ = true;
    // The lists cleared below may hold the last references; this one keeps the object valid until
    // the function ends.
    auto keepAlive = self();
    // Children go first, then components, while this object is still linked to its parent. Both
    // loops use copies because destruction removes entries from the original lists.
    for (const auto& c : std::vector(children_)) DestroyImmediate(c);
    for (const auto& component : std::vector(components_)) detail::Lifecycle::destroy(*component);
    unlinkFromParent();
    detail::eraseItem(detail::world().objects, this);
    children_.clear();
    components_.clear();
    Object::destroyNow();
}

void DontDestroyOnLoad(const std::shared_ptr<GameObject>& object) {
    if (!detail::alive(object)) return;
    // Climbs to the topmost ancestor, since marking a nested object would not keep it.
    auto root = object;
    while (auto p = root->parent()) root = p;
    root->survivesLoad_ = true;
}

} // namespace Engine
