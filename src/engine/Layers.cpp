/*
 * Holds two name tables as function-local statics, built on first use: a fixed array of 32 layer
 * names and a growing list of sorting layers. In both, the index of a name is its number, so
 * lookups by name are linear scans and lookups by number are range-checked reads. Resetting
 * assigns fresh contents to the same tables.
 */
#include "engine/Layers.h"

#include <array>
#include <stdexcept>

namespace Engine {
namespace {

std::array<std::string, 32> builtinLayerNames() {
    std::array<std::string, 32> names;
    names[0] = "Default";
    names[5] = "UI";
    return names;
}

std::array<std::string, 32>& layerNames() {
    static std::array<std::string, 32> names = builtinLayerNames();
    return names;
}

// Sorting layers in draw order; the id of a layer is its index at creation,
// which Add never changes.
std::vector<std::string>& sortingLayers() {
    static std::vector<std::string> layers{"Default"};
    return layers;
}

} // namespace

// When several layers share a name, the lowest index wins.
int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so without this check an empty name would match the first
    // of them.
    if (name.empty()) return -1;
    const auto& names = layerNames();
    for (int i = 0; i < 32; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer > 31) return {};
    return layerNames()[static_cast<size_t>(layer)];
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < 1 || layer > 31)
        throw std::out_of_range("layer " + std::to_string(layer) + " cannot be named (1..31; 0 is \"Default\")");
    layerNames()[static_cast<size_t>(layer)] = std::move(name);
}

// Each name found sets the bit of its index: "Default" and "UI" give 1 | 32 = 33. With no known
// name the mask is 0.
int LayerMask::GetMask(const std::vector<std::string>& names) {
    int mask = 0;
    for (const auto& name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= 1 << layer;
    return mask;
}

void LayerMask::ResetNames() { layerNames() = builtinLayerNames(); }

int SortingLayer::NameToID(std::string_view name) {
    const auto& layers = sortingLayers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

std::string SortingLayer::IDToName(int id) {
    const auto& layers = sortingLayers();
    return id >= 0 && static_cast<size_t>(id) < layers.size() ? layers[static_cast<size_t>(id)] : std::string();
}

// Layers are only ever appended, so a valid id is already its draw position.
int SortingLayer::GetLayerValueFromID(int id) {
    return id >= 0 && static_cast<size_t>(id) < sortingLayers().size() ? id : 0;
}

int SortingLayer::Add(std::string name) {
    // Names stay unique, which keeps NameToID unambiguous.
    if (int id = NameToID(name); id >= 0) return id;
    sortingLayers().push_back(std::move(name));
    return static_cast<int>(sortingLayers().size() - 1);
}

// Ids handed out for added layers become unknown until Add reuses their numbers.
void SortingLayer::ResetLayers() { sortingLayers() = {"Default"}; }

} // namespace Engine
