#pragma once
// UIExtension: shortcuts on a UI element's scene object: its rectangle's
// anchored position and size delta, its CanvasRenderer's alpha, its
// rectangle in its root canvas. A null object, or one without a UI
// rectangle, gives a neutral value ((0, 0), 0, null, nothing done).

#include <memory>

#include "client/client_utils/UIUtils.h"
#include "client/core/Vectors.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace Tech::Vesk::Client::Utils {

class UIExtension {
public:
    UIExtension() = delete;
    using GO = std::shared_ptr<Engine::GameObject>;

    /// The object's UI rectangle, or null.
    static Engine::RectTransform* ToUIRect(const GO& self);
    /// The alpha of the CanvasRenderer on the object: 1 when it has none (it
    /// is drawn unchanged), 0 for no object.
    static float GetAlpha(const GO& self);
    /// Sets that alpha, giving the object a CanvasRenderer when it has none.
    static void SetAlpha(const GO& self, float alpha);
    /// The anchored position.
    static Vector2 GetPos(const GO& self);
    static void SetPos(const GO& self, float x, float y);
    /// The size delta.
    static Vector2 GetSize(const GO& self);
    static void SetSize(const GO& self, float x, float y);
    /// UIUtils::GetCanvasRect(GetRootCanvas(self), self, recursive).
    static Engine::Rect GetCanvasRect(const GO& self, bool recursive = false);
    /// UIUtils::GetRootCanvas(self).
    static std::shared_ptr<Engine::Canvas> GetRootCanvas(const GO& self);
};

} // namespace Tech::Vesk::Client::Utils
