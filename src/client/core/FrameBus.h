#pragma once
// FrameBus: the process-wide scheduler of periodic work on the main thread.
//
// An IOnFrame registers once and is then called every frame, or after the
// interval that its last call returned. Registrations and removals requested
// at any time are buffered and applied at the start of the next pass, so the
// table never changes while it is walked; a pass without changes allocates
// nothing.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "client/core/IOnFrame.h"
#include "client/core/OnFrameItem.h"

namespace Tech::Vesk::Client {

class FrameBus {
public:
    FrameBus() = delete;

    /// Registers `obj` (or replaces its registration, restarting its timing)
    /// from the next pass on; held weakly when `isWeak`. Null is ignored.
    static void Add(const std::shared_ptr<IOnFrame>& obj, bool isWeak);
    /// Removes `obj` at the start of the next pass. Null is ignored.
    static void Remove(const IOnFrame* obj);
    static void Remove(const std::shared_ptr<IOnFrame>& obj) { Remove(obj.get()); }
    /// True if registered, or if the last pending request registers it.
    static bool Exist(const IOnFrame* obj);
    static bool Exist(const std::shared_ptr<IOnFrame>& obj) { return Exist(obj.get()); }
    /// Waits `time` seconds before the next call of a registered object.
    static void Reset(const IOnFrame* obj, float time);
    static void Reset(const std::shared_ptr<IOnFrame>& obj, float time) { Reset(obj.get(), time); }
    /// The live registration of `obj` (timing and execution time), or null.
    static const OnFrameItem* Item(const IOnFrame* obj);
    /// Live items per type name; dead weak targets are not counted.
    static std::map<std::string, int> CountByType();
    /// The scheduler pass; subscribed to VeskEngine::BEAT_BY_FRAME at first use.
    static void OnFrame();

private:
    using Key = const IOnFrame*;
    struct Request {
        Key key;
        std::unique_ptr<OnFrameItem> item;  // null: removal
    };

    static void init();
    static void applyRequests();
    static void runItem(size_t index, float deltaTime, bool develop);

    static inline bool inited_ = false;
    // The live table: dense items plus an index by key, so the walk is a plain
    // loop over a vector.
    static inline std::vector<Key> keys_;
    static inline std::vector<std::unique_ptr<OnFrameItem>> items_;
    static inline std::unordered_map<Key, size_t> indexOf_;
    // Pending requests in order; the last one for a key wins.
    static inline std::vector<Request> AddOrRemoveQueue;
};

} // namespace Tech::Vesk::Client
