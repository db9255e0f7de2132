#pragma once
// EngineExtension: operations on a scene object (position shortcuts, child
// look-up and management, component look-up, layers, visibility in the main
// camera) and the awaiter over an engine asynchronous operation. A null or
// destroyed scene object gives a neutral result (null, false, zero, nothing
// done).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/client_utils/EngineUtils.h"
#include "client/core/AsyncOperationAwaiter.h"
#include "client/core/Vectors.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace Tech::Vesk::Client::Utils {

class EngineExtension {
public:
    EngineExtension() = delete;
    using GO = std::shared_ptr<Engine::GameObject>;

    /// EngineUtils::GetFullName of the object.
    static std::string FullName(const GO& self) { return EngineUtils::GetFullName(self); }

    template <class T>
    static std::shared_ptr<T> Com(const GO& self) { return GetOrNewComponent<T>(self); }
    /// The component of that type on `self`, adding one when there is none.
    template <class T>
    static std::shared_ptr<T> GetOrNewComponent(const GO& self) { return EngineUtils::GetOrNewComponent<T>(self); }
    /// The same for a component type registered by name with the engine;
    /// null for an unknown name (engine error logged).
    static std::shared_ptr<Engine::Component> GetOrNewComponent(const GO& self, std::string_view typeName);
    template <class T>
    static bool HasComponent(const GO& self) { return EngineUtils::HasComponent<T>(self); }

    // World position.
    static Vector3 Pos(const GO& self);
    static void Pos(const GO& self, Vector3 v);
    /// Sets the whole world position (same as Pos(self, v)).
    static void PosX(const GO& self, Vector3 v) { Pos(self, v); }
    static float PosX(const GO& self) { return Pos(self).x; }
    static float PosY(const GO& self) { return Pos(self).y; }
    static float PosZ(const GO& self) { return Pos(self).z; }
    static void PosX(const GO& self, float f);
    static void PosY(const GO& self, float f);
    static void PosZ(const GO& self, float f);
    static Vector2 PosXY(const GO& self);
    /// Sets world x and y, keeping world z.
    static void PosXY(const GO& self, Vector2 v);

    // Local position.
    static Vector3 LocalPos(const GO& self);
    static void LocalPos(const GO& self, Vector3 v);
    static float LocalPosX(const GO& self) { return LocalPos(self).x; }
    static float LocalPosY(const GO& self) { return LocalPos(self).y; }
    static float LocalPosZ(const GO& self) { return LocalPos(self).z; }
    static void LocalPosX(const GO& self, float f);
    static void LocalPosY(const GO& self, float f);
    static void LocalPosZ(const GO& self, float f);
    static Vector2 LocalPosXY(const GO& self);
    /// Sets local x and y, keeping local z.
    static void LocalPosXY(const GO& self, Vector2 v);

    // Children.
    /// The child at a name or slash-separated path below `self`, or null.
    static GO Find(const GO& self, std::string_view name);
    static GO GetChild(const GO& self, std::string_view name) { return Find(self, name); }
    static bool HasChild(const GO& self, std::string_view name) { return Find(self, name) != nullptr; }
    /// Depth-first, in sibling order, `self` itself never tested.
    static GO FindRecursive(const GO& self, std::string_view exactName);
    static GO FindRecursive(const GO& self, const std::function<bool(const GO&)>& selector);
    /// Find(name), or a new child of that name at local (0,0,0), scale (1,1,1).
    static GO GetOrNewChild(const GO& self, std::string_view name);
    /// Whether `go` lies anywhere below `self`.
    static bool IsChild(const GO& self, const GO& go);
    /// Detaches and destroys `go` when it lies below `self`.
    static void RemoveChild(const GO& self, const GO& go);
    static void RemoveChild(const GO& self, std::string_view name);
    /// Destroys every active descendant whose name starts with `prefix`.
    static void RemoveChildWithPrefix(const GO& self, std::string_view prefix);
    /// Makes `childGO` a child of `self` (world position kept), at sibling
    /// `index` when it is >= 0.
    static void AddChild(const GO& self, const GO& childGO, int index = -1);

    // Layers.
    /// Sets the layer of `self` and every active descendant; a layer outside
    /// 0..31 is logged and changes nothing.
    static void SetMaskLayer(const GO& self, int maskLayer);
    static void SetMaskLayer(const GO& self, std::string_view maskLayerName);
    /// Moves `self` and its active descendants from layer `src` (any when
    /// negative) to `dst`.
    static void ChangeMaskLayer(const GO& self, int srcMaskLayer, int dstMaskLayer);
    /// The same by layer names; an empty `fromLayer` means any.
    static void ChangeMaskLayer(const GO& self, std::string_view fromLayer, std::string_view toLayer);

    /// An awaiter over `operation`.
    static AsyncOperationAwaiter GetAwaiter(std::shared_ptr<Engine::AsyncOperation> operation) {
        return AsyncOperationAwaiter(std::move(operation));
    }
    /// Whether the main camera's culling mask has the bit of `go`'s layer;
    /// false without a main camera or object.
    static bool IsVisibleInMainCamera(const GO& go);
};

} // namespace Tech::Vesk::Client::Utils
