#pragma once
// The engine's vector value types under the framework's names, as the
// engine-bound framework and game code write them.

#include "engine/Vectors.h"

namespace Tech::Vesk {

using Engine::Vector2;
using Engine::Vector2Int;
using Engine::Vector3;
using Engine::Vector3Int;

} // namespace Tech::Vesk
