#pragma once
// Renderers: components that draw something, ordered by sorting layer and
// then by order within the layer. The renderer switch is the component's
// `enabled` flag.

#include <algorithm>
#include <string>

#include "engine/Component.h"
#include "engine/Layers.h"

namespace Engine {

class Renderer : public Component {
public:
    /// Id of the sorting layer (default 0, "Default").
    int sortingLayerID() const noexcept { return sortingLayerID_; }
    void setSortingLayerID(int id) noexcept { sortingLayerID_ = id; }
    /// Name of the sorting layer; setting an unknown name selects "Default".
    std::string sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID_); }
    void setSortingLayerName(const std::string& name) { sortingLayerID_ = std::max(SortingLayer::NameToID(name), 0); }
    /// Order within the sorting layer, higher drawn later (default 0).
    int sortingOrder() const noexcept { return sortingOrder_; }
    void setSortingOrder(int order) noexcept { sortingOrder_ = order; }

private:
    int sortingLayerID_ = 0;
    int sortingOrder_ = 0;
};

} // namespace Engine
