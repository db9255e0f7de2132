/*
 * Builds the scene objects that UI tests share: a canvas, rectangles below it and a camera, made
 * through the engine's own calls. The helpers are static and keep no state in the fixture, but
 * they make live objects, so call them after the player has been set up.
 */
#pragma once
// Canvases and raycast targets for the UI tests: the default screen is
// 1080 x 1920 pixels.

#include <memory>
#include <stdexcept>
#include <string>

#include "PlayerFixture.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Graphic.h"

namespace EngineTests {

template <class T>
std::shared_ptr<T> Require(std::shared_ptr<T> p) {
    // Throws because gtest's fatal assertions work only in functions returning void, and these
    // helpers return what they made.
    if (!p) throw std::logic_error("a test object was not made");
    return p;
}

class UIFixture : public PlayerFixture {
public:
    static std::shared_ptr<Engine::Canvas> MakeCanvas(const std::string& name,
                                                      const std::shared_ptr<Engine::Camera>& camera = nullptr) {
        auto canvas = Require(Engine::GameObject::Create(name)->AddComponent<Engine::Canvas>());
        // Without a camera the canvas keeps its default render mode.
        if (camera) {
            canvas->setRenderMode(Engine::RenderMode::ScreenSpaceCamera);
            canvas->setWorldCamera(camera);
        }
        return canvas;
    }

    /// A centred rectangle of `size` at `position` from its parent's centre.
    static std::shared_ptr<Engine::GameObject> MakeRect(const std::shared_ptr<Engine::GameObject>& parent,
                                                        const std::string& name, Engine::Vector2 position,
                                                        Engine::Vector2 size, bool graphic = true) {
        auto go = Engine::GameObject::Create(name);
        go->SetParent(parent, false);
        auto& rt = go->AddRectTransform();
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        // Pass false when the caller adds a drawable component of its own.
        if (graphic) Require(go->AddComponent<Engine::Graphic>());
        return go;
    }

    static std::shared_ptr<Engine::Camera> MakeCamera(const std::string& name, bool orthographic = true) {
        auto go = Engine::GameObject::Create(name);
        // Stands 10 units off the z = 0 plane.
        go->transform().setLocalPosition({0, 0, -10});
        auto camera = Require(go->AddComponent<Engine::Camera>());
        camera->setOrthographic(orthographic);
        return camera;
    }
};

} // namespace EngineTests
