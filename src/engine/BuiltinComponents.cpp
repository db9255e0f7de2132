// The engine's own component types, registered with their template fields
// before the registry's first look-up.
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/SpriteRenderer.h"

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
        .Field("depth", &Camera::depth, &Camera::setDepth);
}

} // namespace Engine
