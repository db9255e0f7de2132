/*
 * Gives null-tolerant shortcuts for working on a scene object's position, children, components and
 * layers. Position access funnels into one whole-vector read and one whole-vector write, which
 * hold the liveness check; the single-axis forms read the vector, change one field and write it
 * back. Bulk operations first take a snapshot of the active subtree and then act on that list, so
 * changing the tree cannot disturb the walk. Layer forms that take names turn them into numbers
 * and hand over to the integer forms, where the range check sits.
 */
#include "client/client_utils/EngineExtension.h"

#include <vector>

#include "client/core/IsAlive.h"
#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Layers.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client::Utils {

using Logger::Log;

namespace {

bool alive(const EngineExtension::GO& go) { return IsAlive(go); }

// `self` and every active descendant, depth first (inactive ones and what
// lies below them are not visited).
void collectActive(const EngineExtension::GO& node, std::vector<EngineExtension::GO>& out) {
    // The starting node goes in without an active test, so an inactive root is still collected;
    // the filter applies to children only.
    out.push_back(node);
    for (int i = 0; i < node->childCount(); ++i) {
        auto child = node->GetChild(i);
        if (alive(child) && child->activeSelf()) collectActive(child, out);
    }
}

// Callers check this before touching any node, so a bad number leaves the whole subtree unchanged
// instead of half converted.
bool validLayer(int layer) {
    if (layer >= 0 && layer <= 31) return true;
    Log::Error("Layer " + std::to_string(layer) + " is not a layer (0..31); the layers are left as they are");
    return false;
}

} // namespace

std::shared_ptr<Engine::Component> EngineExtension::GetOrNewComponent(const GO& self, std::string_view typeName) {
    if (!alive(self)) return nullptr;
    // Types are compared by registered name and the first match in component order wins;
    // AddComponent runs only after the whole list has failed to match.
    for (const auto& component : self->components())
        if (Engine::ComponentRegistry::NameOf(*component) == typeName) return component;
    return self->AddComponent(typeName);
}

Vector3 EngineExtension::Pos(const GO& self) { return alive(self) ? self->transform().position() : Vector3{}; }
void EngineExtension::Pos(const GO& self, Vector3 v) {
    if (alive(self)) self->transform().setPosition(v);
}
// On a dead object the read gives a zero vector and the write is dropped, so the setter needs no
// check of its own. The other axis setters rely on the same pair.
void EngineExtension::PosX(const GO& self, float f) {
    auto p = Pos(self);
    p.x = f;
    Pos(self, p);
}
void EngineExtension::PosY(const GO& self, float f) {
    auto p = Pos(self);
    p.y = f;
    Pos(self, p);
}
void EngineExtension::PosZ(const GO& self, float f) {
    auto p = Pos(self);
    p.z = f;
    Pos(self, p);
}
Vector2 EngineExtension::PosXY(const GO& self) {
    auto p = Pos(self);
    return {p.x, p.y};
}
// The current z is read while the argument is built, before the write takes place.
void EngineExtension::PosXY(const GO& self, Vector2 v) { Pos(self, {v.x, v.y, Pos(self).z}); }

Vector3 EngineExtension::LocalPos(const GO& self) {
    return alive(self) ? self->transform().localPosition() : Vector3{};
}
void EngineExtension::LocalPos(const GO& self, Vector3 v) {
    if (alive(self)) self->transform().setLocalPosition(v);
}
void EngineExtension::LocalPosX(const GO& self, float f) {
    auto p = LocalPos(self);
    p.x = f;
    LocalPos(self, p);
}
void EngineExtension::LocalPosY(const GO& self, float f) {
    auto p = LocalPos(self);
    p.y = f;
    LocalPos(self, p);
}
void EngineExtension::LocalPosZ(const GO& self, float f) {
    auto p = LocalPos(self);
    p.z = f;
    LocalPos(self, p);
}
Vector2 EngineExtension::LocalPosXY(const GO& self) {
    auto p = LocalPos(self);
    return {p.x, p.y};
}
void EngineExtension::LocalPosXY(const GO& self, Vector2 v) { LocalPos(self, {v.x, v.y, LocalPos(self).z}); }

EngineExtension::GO EngineExtension::Find(const GO& self, std::string_view name) {
    return alive(self) ? self->FindChild(name) : nullptr;
}

EngineExtension::GO EngineExtension::FindRecursive(const GO& self, std::string_view exactName) {
    return FindRecursive(self, [exactName](const GO& child) { return child->name() == exactName; });
}

// A child is tested before its own subtree, and that subtree is finished before the next sibling.
// With children A (holding X) and a second X, the X under A is returned. Unlike collectActive,
// this also enters inactive nodes.
EngineExtension::GO EngineExtension::FindRecursive(const GO& self, const std::function<bool(const GO&)>& selector) {
    if (!alive(self) || !selector) return nullptr;
    for (int i = 0; i < self->childCount(); ++i) {
        auto child = self->GetChild(i);
        if (!alive(child)) continue;
        if (selector(child)) return child;
        if (auto found = FindRecursive(child, selector)) return found;
    }
    return nullptr;
}

EngineExtension::GO EngineExtension::GetOrNewChild(const GO& self, std::string_view name) {
    if (!alive(self)) return nullptr;
    if (auto found = Find(self, name)) return found;
    // The new child is made the same kind as its parent, template or ordinary object.
    auto child = self->isTemplate() ? Engine::GameObject::CreateTemplate(std::string(name))
                                    : Engine::GameObject::Create(std::string(name));
    // Parenting comes first because the local position and scale set next are relative to the
    // parent.
    child->SetParent(self, false);
    child->transform().setLocalPosition({0, 0, 0});
    child->transform().setLocalScale({1, 1, 1});
    return child;
}

// Climbs from `go` towards the root, so the cost is the depth of `go`, not the size of the tree.
// The first node compared is the parent, hence an object is not its own child.
bool EngineExtension::IsChild(const GO& self, const GO& go) {
    if (!self || !go) return false;
    for (auto node = go; node;) {
        auto parent = node->parent();
        if (!parent) return false;
        if (parent == self) return true;
        node = parent;
    }
    return false;
}

void EngineExtension::RemoveChild(const GO& self, const GO& go) {
    if (!IsChild(self, go)) return;
    // Detaching before Destroy takes the object out of the parent's child list whatever moment the
    // destruction takes effect.
    go->SetParent(nullptr);
    Engine::Destroy(go);
}

void EngineExtension::RemoveChild(const GO& self, std::string_view name) {
    if (auto found = Find(self, name)) RemoveChild(self, found);
}

// The snapshot contains `self`, which is why the loop excludes it explicitly. An empty prefix
// matches every name and so destroys all active descendants.
void EngineExtension::RemoveChildWithPrefix(const GO& self, std::string_view prefix) {
    if (!alive(self)) return;
    std::vector<GO> nodes;
    collectActive(self, nodes);
    for (const auto& node : nodes)
        if (node != self && node->name().starts_with(prefix)) Engine::Destroy(node);
}

void EngineExtension::AddChild(const GO& self, const GO& childGO, int index) {
    if (!alive(self) || !alive(childGO)) return;
    childGO->SetParent(self, true);
    // The index counts among the new parent's children, so it can only be set after SetParent.
    if (index >= 0) childGO->setSiblingIndex(index);
}

void EngineExtension::SetMaskLayer(const GO& self, int maskLayer) {
    if (!alive(self) || !validLayer(maskLayer)) return;
    std::vector<GO> nodes;
    collectActive(self, nodes);
    for (const auto& node : nodes) node->setLayer(maskLayer);
}

void EngineExtension::SetMaskLayer(const GO& self, std::string_view maskLayerName) {
    SetMaskLayer(self, Engine::LayerMask::NameToLayer(maskLayerName));
}

void EngineExtension::ChangeMaskLayer(const GO& self, int srcMaskLayer, int dstMaskLayer) {
    if (!alive(self) || !validLayer(dstMaskLayer)) return;
    std::vector<GO> nodes;
    collectActive(self, nodes);
    // Each node is judged on its own layer: one that does not match is left alone, yet its active
    // children are still considered.
    for (const auto& node : nodes)
        if (srcMaskLayer < 0 || node->layer() == srcMaskLayer) node->setLayer(dstMaskLayer);
}

void EngineExtension::ChangeMaskLayer(const GO& self, std::string_view fromLayer, std::string_view toLayer) {
    const int src = fromLayer.empty() ? -1 : Engine::LayerMask::NameToLayer(fromLayer);
    ChangeMaskLayer(self, src, Engine::LayerMask::NameToLayer(toLayer));
}

bool EngineExtension::IsVisibleInMainCamera(const GO& go) {
    auto camera = Engine::Camera::main();
    if (!camera || !go) return false;
    // This tests the layer bit only, not the view volume or the active state. Layer 5 gives 1 << 5
    // = 32, so the mask must contain 32; the & 31 keeps the shift count within the width of an
    // int.
    return (camera->cullingMask() & (1 << (go->layer() & 31))) != 0;
}

} // namespace Tech::Vesk::Client::Utils
