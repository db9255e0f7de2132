/*
 * Supplies the floor's items as Counting objects, a type kept in an unnamed namespace and handed
 * out only through FloorItem pointers. Incrementing calls gives each virtual call a small side
 * effect.
 */
#include "core/VirtualCallFloor.h"

namespace Tech::Vesk::Bench {
namespace {

struct Counting final : FloorItem {
    float OnFrame() override {
        ++calls;
        return 0.0f;
    }
    int calls = 0;
};

} // namespace

std::vector<std::shared_ptr<FloorItem>> MakeFloorItems(int count) {
    std::vector<std::shared_ptr<FloorItem>> items;
    items.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) items.push_back(std::make_shared<Counting>());
    return items;
}

} // namespace Tech::Vesk::Bench
