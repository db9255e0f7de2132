#pragma once
// The engine works in the project's plain vector types, so scene positions
// pass between the engine and the framework without conversion.

#include "core/Vectors.h"

namespace Engine {

using Vector2 = Tech::Vesk::Vector2;
using Vector3 = Tech::Vesk::Vector3;
using Vector2Int = Tech::Vesk::Vector2Int;
using Vector3Int = Tech::Vesk::Vector3Int;

} // namespace Engine
