#pragma once
// The floor of the scheduler pass: a plain loop of virtual calls over a
// vector. The items are made in another translation unit, so the compiler
// cannot see their type and must make a real virtual call for each.

#include <memory>
#include <vector>

namespace Tech::Vesk::Bench {

/// The floor's item: one virtual operation, as IOnFrame has.
struct FloorItem {
    virtual ~FloorItem() = default;
    virtual float OnFrame() = 0;
};

/// `count` items of a type defined only in VirtualCallFloor.cpp, each made
/// with std::make_shared as the scheduler's items are.
std::vector<std::shared_ptr<FloorItem>> MakeFloorItems(int count);

} // namespace Tech::Vesk::Bench
