#pragma once
// Copies of scene objects: Instantiate makes a deep copy of a template or of
// a live scene object, in the scene.
//
// The copy has the original's active flag, layer, local placement and UI
// rectangle, and a copy of each component: created by the name its type is
// registered under (engine/ComponentRegistry.h), with the enabled flag and
// every registered field copied (asset fields keep pointing at the same
// assets). A component whose type is not registered cannot be copied: it is
// left out, with an engine error. Children are copied in sibling order. The
// root is named after the original with "(Clone)" appended. Awake and
// OnEnable reach the copy's components once the whole tree exists.

#include <memory>

#include "engine/GameObject.h"
#include "engine/Vectors.h"

namespace Engine {

/// A copy of `original` as a root, or as the last child of `parent` with
/// the original's local placement. Null (engine error logged) when
/// `original` is not alive or `parent` is a template.
std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original,
                                        const std::shared_ptr<GameObject>& parent = nullptr);
/// The same, then moved to world position `position`.
std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original, Vector3 position,
                                        const std::shared_ptr<GameObject>& parent = nullptr);

} // namespace Engine
