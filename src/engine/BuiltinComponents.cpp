// The engine's own component types, registered with their template fields
// before the registry's first look-up.
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/ComponentRegistry.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Physics.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/StandaloneInputModule.h"

namespace Engine {

void RegisterBuiltinComponents() {
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Describe<SpriteRenderer>()
        .Field("sprite", &SpriteRenderer::sprite, &SpriteRenderer::setSprite)
        .Field("color", &SpriteRenderer::color, &SpriteRenderer::setColor)
        .Field("flipX", &SpriteRenderer::flipX, &SpriteRenderer::setFlipX)
        .Field("flipY", &SpriteRenderer::flipY, &SpriteRenderer::setFlipY)
        .Field("sortingLayerName", &SpriteRenderer::sortingLayerName, &SpriteRenderer::setSortingLayerName)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder, &SpriteRenderer::setSortingOrder);

    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Describe<AudioSource>()
        .Field("clip", &AudioSource::clip, &AudioSource::setClip)
        .Field("loop", &AudioSource::loop, &AudioSource::setLoop)
        .Field("volume", &AudioSource::volume, &AudioSource::setVolume)
        .Field("mute", &AudioSource::mute, &AudioSource::setMute);

    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Describe<Camera>()
        .Field("cullingMask", &Camera::cullingMask, &Camera::setCullingMask)
        .Field("depth", &Camera::depth, &Camera::setDepth)
        .Field("orthographic", &Camera::orthographic, &Camera::setOrthographic)
        .Field("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .Field("transparencySortAxis", &Camera::transparencySortAxis, &Camera::setTransparencySortAxis);

    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Describe<BoxCollider>()
        .Field("center", &BoxCollider::center, &BoxCollider::setCenter)
        .Field("size", &BoxCollider::size, &BoxCollider::setSize);
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Describe<SphereCollider>()
        .Field("center", &SphereCollider::center, &SphereCollider::setCenter)
        .Field("radius", &SphereCollider::radius, &SphereCollider::setRadius);
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Describe<BoxCollider2D>()
        .Field("offset", &BoxCollider2D::offset, &BoxCollider2D::setOffset)
        .Field("size", &BoxCollider2D::size, &BoxCollider2D::setSize);
    ComponentRegistry::Register<CircleCollider2D>("CircleCollider2D");
    ComponentRegistry::Describe<CircleCollider2D>()
        .Field("offset", &CircleCollider2D::offset, &CircleCollider2D::setOffset)
        .Field("radius", &CircleCollider2D::radius, &CircleCollider2D::setRadius);

    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Describe<Canvas>()
        .Field("planeDistance", &Canvas::planeDistance, &Canvas::setPlaneDistance)
        .Field("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder)
        .Field("sortingLayerID", &Canvas::sortingLayerID, &Canvas::setSortingLayerID);
    ComponentRegistry::Register<Graphic>("Graphic");
    ComponentRegistry::Describe<Graphic>().Field("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget);
    ComponentRegistry::Register<EventSystem>("EventSystem");
    ComponentRegistry::Register<StandaloneInputModule>("StandaloneInputModule");
}

} // namespace Engine
