#pragma once
// Named layers (0..31, for culling masks and hit tests) and named sorting
// layers (the draw order of renderers). Main thread only.
//
// Layer 0 is "Default" and layer 5 is "UI"; the game names the others with
// LayerMask::SetLayerName. The sorting layer "Default" (id 0) always exists;
// SortingLayer::Add appends more, each drawn above the ones before it.

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

/// Static facade over the 32 layer names.
class LayerMask {
public:
    /// The layer named `name`, or -1 when no layer has that name (or it is empty).
    static int NameToLayer(std::string_view name);
    /// The name of layer `layer`; empty when unnamed or outside 0..31.
    static std::string LayerToName(int layer);
    /// Names layer `layer` (1..31; layer 0 stays "Default"); throws
    /// std::out_of_range outside that range.
    static void SetLayerName(int layer, std::string name);
    /// The mask with the bit of every named layer set; unknown names are skipped.
    static int GetMask(const std::vector<std::string>& names);
    /// Back to the built-in names (for a new player).
    static void ResetNames();
};

/// Static facade over the sorting layers.
class SortingLayer {
public:
    /// The id of the sorting layer named `name`, or -1 when there is none.
    static int NameToID(std::string_view name);
    /// The name of the sorting layer `id`; empty when there is none.
    static std::string IDToName(int id);
    /// Draw position of the sorting layer `id`: 0 for "Default", higher above;
    /// 0 for an unknown id.
    static int GetLayerValueFromID(int id);
    /// Appends a sorting layer drawn above all others and returns its id; the
    /// id of an existing layer of that name is returned as it is.
    static int Add(std::string name);
    /// Only "Default" again (for a new player).
    static void ResetLayers();
};

} // namespace Engine
