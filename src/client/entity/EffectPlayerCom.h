#pragma once

namespace Tech::Vesk::Client::Entity {

/// A placeholder class kept for game code that names it; it holds nothing and
/// is not a component (it does not implement IGameCom).
class EffectPlayerCom {
public:
    EffectPlayerCom();
};

} // namespace Tech::Vesk::Client::Entity
