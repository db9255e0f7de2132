/*
 * Forwards calls on a UI object to its rectangle, its CanvasRenderer or UIUtils. The position and
 * size functions go through ToUIRect, whose null result is the one check they need: getters then
 * give (0, 0) and setters do nothing. The alpha functions work on a component instead, so they
 * check the object themselves.
 */
#include "client/client_utils/UIExtension.h"

#include "client/core/IsAlive.h"
#include "engine/CanvasRenderer.h"

namespace Tech::Vesk::Client::Utils {

Engine::RectTransform* UIExtension::ToUIRect(const GO& self) { return IsAlive(self) ? self->rectTransform() : nullptr; }

float UIExtension::GetAlpha(const GO& self) {
    if (!IsAlive(self)) return 0.0f;
    auto renderer = self->GetComponent<Engine::CanvasRenderer>();
    return renderer ? renderer->alpha() : 1.0f;
}

void UIExtension::SetAlpha(const GO& self, float alpha) {
    if (!IsAlive(self)) return;
    auto renderer = self->GetComponent<Engine::CanvasRenderer>();
    // Only the setter adds the component; GetAlpha answers 1 without creating one. The test below
    // covers an add that yields nothing.
    if (!renderer) renderer = self->AddComponent<Engine::CanvasRenderer>();
    if (renderer) renderer->setAlpha(alpha);
}

Vector2 UIExtension::GetPos(const GO& self) {
    auto* rect = ToUIRect(self);
    return rect ? rect->anchoredPosition : Vector2{0, 0};
}

void UIExtension::SetPos(const GO& self, float x, float y) {
    if (auto* rect = ToUIRect(self)) rect->anchoredPosition = {x, y};
}

Vector2 UIExtension::GetSize(const GO& self) {
    auto* rect = ToUIRect(self);
    return rect ? rect->sizeDelta : Vector2{0, 0};
}

void UIExtension::SetSize(const GO& self, float x, float y) {
    if (auto* rect = ToUIRect(self)) rect->sizeDelta = {x, y};
}

Engine::Rect UIExtension::GetCanvasRect(const GO& self, bool recursive) {
    // An object under no root canvas passes a null canvas on, which UIUtils answers with a default
    // rectangle.
    return UIUtils::GetCanvasRect(GetRootCanvas(self), self, recursive);
}

std::shared_ptr<Engine::Canvas> UIExtension::GetRootCanvas(const GO& self) { return UIUtils::GetRootCanvas(self); }

} // namespace Tech::Vesk::Client::Utils
