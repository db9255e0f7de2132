#pragma once
// The enabled components of one kind (cameras, colliders, canvases), kept in
// creation order by the components' own OnEnable and OnDisable, so queries
// walk a short list instead of every object of the scene. Not part of the
// public interface.

#include <algorithm>
#include <vector>

namespace Engine::detail {

template <class T>
class ComponentSet {
public:
    /// Adds `item` (once) in creation order.
    void add(T* item) {
        auto at = std::lower_bound(items_.begin(), items_.end(), item, byCreation);
        if (at == items_.end() || *at != item) items_.insert(at, item);
    }
    void remove(const T* item) {
        auto at = std::lower_bound(items_.begin(), items_.end(), item, byCreation);
        if (at != items_.end() && *at == item) items_.erase(at);
    }
    /// The components in creation order. A query that may run code which
    /// enables or disables components walks a copy.
    const std::vector<T*>& items() const noexcept { return items_; }

private:
    static bool byCreation(const T* a, const T* b) { return a->instanceId() < b->instanceId(); }
    std::vector<T*> items_;
};

} // namespace Engine::detail
