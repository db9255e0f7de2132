#pragma once

#include "engine/Asset.h"

namespace Tech::Vesk::Client::Assets {

/// The placeholder asset handed out for any name requested from a
/// streamed-scene bundle, which holds scenes rather than loadable assets.
class SceneReference : public Engine::DataObject {};

} // namespace Tech::Vesk::Client::Assets
