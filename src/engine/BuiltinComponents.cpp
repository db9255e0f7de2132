// The engine's own component types, registered with their template fields
// before the registry's first look-up.
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasRenderer.h"
#include "engine/ComponentRegistry.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/GraphicRaycaster.h"
#include "engine/Image.h"
#include "engine/Physics.h"
#include "engine/Physics2D.h"
#include "engine/SpriteRenderer.h"
#include "engine/StandaloneInputModule.h"
#include "engine/Text.h"

namespace Engine {

// Each type is registered under a name string, and most are then described by a list of field
// names, each tied to a getter and a setter. Nothing but this list links a string to its C++
// member: renaming a method leaves the string as it was, while changing a string changes the name
// that template data must use.
void RegisterBuiltinComponents() {
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    // The pointers are to member functions, not to data, so whatever a setter does besides storing
    // also applies to a value written through it.
    ComponentRegistry::Describe<SpriteRenderer>()
        .Field("sprite", &SpriteRenderer::sprite, &SpriteRenderer::setSprite)
        .Field("color", &SpriteRenderer::color, &SpriteRenderer::setColor)
        .Field("flipX", &SpriteRenderer::flipX, &SpriteRenderer::setFlipX)
        .Field("flipY", &SpriteRenderer::flipY, &SpriteRenderer::setFlipY)
        .Field("sortingLayerName", &SpriteRenderer::sortingLayerName, &SpriteRenderer::setSortingLayerName)
        .Field("sortingOrder", &SpriteRenderer::sortingOrder, &SpriteRenderer::setSortingOrder);

    ComponentRegistry::Register<AudioSource>("AudioSource");
    // setClip stops playback when the clip changes, and setVolume bounds its value to 0..1 with
    // NaN becoming 0. The playing flag and the position are run-time state and have no field.
    ComponentRegistry::Describe<AudioSource>()
        .Field("clip", &AudioSource::clip, &AudioSource::setClip)
        .Field("loop", &AudioSource::loop, &AudioSource::setLoop)
        .Field("volume", &AudioSource::volume, &AudioSource::setVolume)
        .Field("mute", &AudioSource::mute, &AudioSource::setMute);

    ComponentRegistry::Register<Camera>("Camera");
    // setFieldOfView clamps to 0.00001..179 degrees; the other setters listed here store what they
    // are given. The list has no entry for rect, clearFlags, targetTexture or
    // transparencySortMode, which start at the defaults in the class. Setting transparencySortAxis
    // does not choose CustomAxis sorting: that takes a call to setTransparencySortMode.
    ComponentRegistry::Describe<Camera>()
        .Field("cullingMask", &Camera::cullingMask, &Camera::setCullingMask)
        .Field("depth", &Camera::depth, &Camera::setDepth)
        .Field("orthographic", &Camera::orthographic, &Camera::setOrthographic)
        .Field("orthographicSize", &Camera::orthographicSize, &Camera::setOrthographicSize)
        .Field("fieldOfView", &Camera::fieldOfView, &Camera::setFieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane, &Camera::setNearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane, &Camera::setFarClipPlane)
        .Field("transparencySortAxis", &Camera::transparencySortAxis, &Camera::setTransparencySortAxis)
        .Field("backgroundColor", &Camera::backgroundColor, &Camera::setBackgroundColor);

    // Both 3D shapes name their position field "center", while the 2D shapes below name it
    // "offset", so a field list cannot be carried over from one family to the other unchanged.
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
    // renderMode and worldCamera are not in this list, so a new canvas is an overlay until code
    // calls setRenderMode. The layout reads planeDistance only for a root canvas in
    // ScreenSpaceCamera mode with a live camera.
    ComponentRegistry::Describe<Canvas>()
        .Field("planeDistance", &Canvas::planeDistance, &Canvas::setPlaneDistance)
        .Field("sortingOrder", &Canvas::sortingOrder, &Canvas::setSortingOrder)
        .Field("sortingLayerID", &Canvas::sortingLayerID, &Canvas::setSortingLayerID)
        .Field("pixelPerfect", &Canvas::pixelPerfect, &Canvas::setPixelPerfect);
    ComponentRegistry::Register<Graphic>("Graphic");
    // Image and Text below list raycastTarget and color again with their own member pointers,
    // rather than referring to this list.
    ComponentRegistry::Describe<Graphic>()
        .Field("raycastTarget", &Graphic::raycastTarget, &Graphic::setRaycastTarget)
        .Field("color", &Graphic::color, &Graphic::setColor);
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Describe<Image>()
        .Field("raycastTarget", &Image::raycastTarget, &Image::setRaycastTarget)
        .Field("color", &Image::color, &Image::setColor)
        .Field("sprite", &Image::sprite, &Image::setSprite);
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Describe<Text>()
        .Field("raycastTarget", &Text::raycastTarget, &Text::setRaycastTarget)
        .Field("color", &Text::color, &Text::setColor)
        .Field("text", &Text::text, &Text::setText)
        .Field("font", &Text::font, &Text::setFont)
        .Field("fontSize", &Text::fontSize, &Text::setFontSize)
        .Field("lineSpacing", &Text::lineSpacing, &Text::setLineSpacing);
    ComponentRegistry::Register<CanvasRenderer>("CanvasRenderer");
    // setAlpha stores the number as it comes, so a value outside 0..1 is kept, unlike the volume
    // of an AudioSource.
    ComponentRegistry::Describe<CanvasRenderer>().Field("alpha", &CanvasRenderer::alpha, &CanvasRenderer::setAlpha);
    // This type and the two after it are registered by name alone, with no field list.
    ComponentRegistry::Register<GraphicRaycaster>("GraphicRaycaster");
    ComponentRegistry::Register<EventSystem>("EventSystem");
    ComponentRegistry::Register<StandaloneInputModule>("StandaloneInputModule");
}

} // namespace Engine
