#include "client/core/FrameBus.h"

#include <chrono>
#include <cstddef>
#include <exception>
#include <unordered_map>
#include <vector>

#include "client/core/VeskEngine.h"
#include "engine/Time.h"
#include "lite/core/FacadeContext.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

namespace {

using Key = const IOnFrame*;

// One live registration, split by use. The pass reads only the timing and the
// strongly held object's address, kept together in a dense array; the item
// itself (the reference that holds the object, the execution time, the text
// forms) sits beside it and is touched for weak targets, in development mode
// and by the queries.
struct Timing {
    float callTime = 0.0f;       // the item's callTime while it is registered
    float passTime = 0.0f;       // the item's passTime
    IOnFrame* direct = nullptr;  // the strongly held object; null for a weak item
};

struct Registration {
    std::unique_ptr<OnFrameItem> item;
    Key key = nullptr;
};

struct Request {
    Key key = nullptr;
    std::unique_ptr<OnFrameItem> item;  // null: removal
    IOnFrame* direct = nullptr;         // as in Timing
    bool onlyIfGone = false;            // a removal for a weak item whose target died
};

struct FrameBusState {
    static constexpr FacadeInfo Facade{"FrameBus", FacadeLayer::Client, FacadeThreads::Main};

    // The live table (`OnFrameObjs`): two parallel dense arrays plus an index
    // by key, so the walk is a plain loop.
    std::vector<Timing> timing;
    std::vector<Registration> registrations;
    std::unordered_map<Key, size_t> indexOf;
    // Pending requests in order; the last one for a key wins.
    std::vector<Request> AddOrRemoveQueue;
};

FrameBusState& state() { return FacadeContext<FrameBusState>::Get(); }

const WeakOnFrameItem* weakItem(const OnFrameItem& item, const IOnFrame* direct) {
    return direct ? nullptr : static_cast<const WeakOnFrameItem*>(&item);
}

// Whether a registration answers for `obj`: a strong one holds its object, so
// no other object can have its address; a weak one only while its target
// lives, and that target is `obj`.
bool answersFor(const OnFrameItem& item, const IOnFrame* direct, Key obj) {
    const WeakOnFrameItem* weak = weakItem(item, direct);
    return !weak || weak->_ref.lock().get() == obj;
}

bool isGone(const OnFrameItem& item, const IOnFrame* direct) {
    const WeakOnFrameItem* weak = weakItem(item, direct);
    return weak && weak->_ref.expired();
}

// The index of `obj`'s registration, or -1.
std::ptrdiff_t find(const FrameBusState& s, Key obj) {
    auto found = s.indexOf.find(obj);
    if (found == s.indexOf.end()) return -1;
    const size_t index = found->second;
    return answersFor(*s.registrations[index].item, s.timing[index].direct, obj) ? static_cast<std::ptrdiff_t>(index)
                                                                                 : -1;
}

void applyRequests(FrameBusState& s) {
    for (Request& request : s.AddOrRemoveQueue) {
        auto found = s.indexOf.find(request.key);
        if (request.item) {
            Timing fresh{0.0f, 0.0f, request.direct};
            if (found != s.indexOf.end()) {
                s.timing[found->second] = fresh;
                s.registrations[found->second].item = std::move(request.item);
            } else {
                s.indexOf.emplace(request.key, s.timing.size());
                s.timing.push_back(fresh);
                s.registrations.push_back({std::move(request.item), request.key});
            }
        } else if (found != s.indexOf.end()) {
            const size_t index = found->second;
            // The removal of a dead weak item leaves a registration that a new
            // object at the same address made since.
            if (request.onlyIfGone && !isGone(*s.registrations[index].item, s.timing[index].direct)) continue;
            // Swap with the last entry; the order between items is free.
            const size_t last = s.timing.size() - 1;
            if (index != last) {
                s.timing[index] = s.timing[last];
                s.registrations[index] = std::move(s.registrations[last]);
                s.indexOf[s.registrations[index].key] = index;
            }
            s.timing.pop_back();
            s.registrations.pop_back();
            s.indexOf.erase(found);
        }
    }
    s.AddOrRemoveQueue.clear();
}

void queueRemoval(FrameBusState& s, size_t index) {
    const Registration& r = s.registrations[index];
    s.AddOrRemoveQueue.push_back({r.key, nullptr, nullptr, isGone(*r.item, s.timing[index].direct)});
}

// A strongly held object is called directly; a weak one through its item,
// which holds the target for the call.
float execute(const FrameBusState& s, size_t index) {
    IOnFrame* direct = s.timing[index].direct;
    return direct ? direct->OnFrame() : s.registrations[index].item->Execute();
}

float executeTimed(FrameBusState& s, size_t index) {
    auto begin = std::chrono::system_clock::now();
    float next = execute(s, index);
    auto spent = std::chrono::system_clock::now() - begin;
    s.registrations[index].item->executeTicks +=
        std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(spent).count();
    return next;
}

void runItem(FrameBusState& s, size_t index, float deltaTime, bool develop) {
    Timing& timing = s.timing[index];
    if (timing.callTime > 0.0f) {
        timing.passTime += deltaTime;
        if (timing.passTime < timing.callTime) return;
        // Due: the remainder is dropped, not carried over.
        timing.callTime = 0.0f;
        timing.passTime = 0.0f;
    }
    // The arrays stay in place during the call: requests it makes wait in the queue.
    try {
        const float next = develop ? executeTimed(s, index) : execute(s, index);
        timing.callTime = next;
        if (next < 0.0f) queueRemoval(s, index);
    } catch (...) {
        Log::Error("Execute OnFrame() Error : " + s.registrations[index].item->ToString(), std::current_exception());
        queueRemoval(s, index);
    }
}

} // namespace

void FrameBus::Add(const std::shared_ptr<IOnFrame>& obj, bool isWeak) {
    FrameBusState& s = state();
    if (!obj) return;
    if (isWeak) s.AddOrRemoveQueue.push_back({obj.get(), std::make_unique<WeakOnFrameItem>(obj), nullptr, false});
    else s.AddOrRemoveQueue.push_back({obj.get(), std::make_unique<FixedOnFrameItem>(obj), obj.get(), false});
}

void FrameBus::Remove(const IOnFrame* obj) {
    FrameBusState& s = state();
    if (!obj) return;
    s.AddOrRemoveQueue.push_back({obj, nullptr, nullptr, false});
}

bool FrameBus::Exist(const IOnFrame* obj) {
    const FrameBusState& s = state();
    if (!obj) return false;
    if (find(s, obj) >= 0) return true;
    for (auto it = s.AddOrRemoveQueue.rbegin(); it != s.AddOrRemoveQueue.rend(); ++it)
        if (it->key == obj) return it->item && answersFor(*it->item, it->direct, obj);
    return false;
}

void FrameBus::Reset(const IOnFrame* obj, float time) {
    FrameBusState& s = state();
    const std::ptrdiff_t index = find(s, obj);
    if (index < 0) return;
    s.timing[index].callTime = time;
    s.timing[index].passTime = 0.0f;
}

const OnFrameItem* FrameBus::Item(const IOnFrame* obj) {
    FrameBusState& s = state();
    const std::ptrdiff_t index = find(s, obj);
    if (index < 0) return nullptr;
    // The pass keeps the timing beside the item; the item shows it as of now.
    OnFrameItem& item = *s.registrations[index].item;
    item.callTime = s.timing[index].callTime;
    item.passTime = s.timing[index].passTime;
    return &item;
}

std::map<std::string, int> FrameBus::CountByType() {
    std::map<std::string, int> counts;
    for (const Registration& r : state().registrations) {
        std::string type = r.item->TypeName();
        if (!type.empty()) ++counts[type];
    }
    return counts;
}

void FrameBus::OnFrame() {
    FrameBusState& s = state();
    if (!s.AddOrRemoveQueue.empty()) applyRequests(s);
    if (s.timing.empty()) return;
    const float deltaTime = Engine::Time::deltaTime();
    const bool develop = VeskEngine::Develop();
    // Items registered during the walk wait in the queue, so the table's size is fixed here.
    const size_t count = s.timing.size();
    for (size_t i = 0; i < count; ++i) runItem(s, i, deltaTime, develop);
}

} // namespace Tech::Vesk::Client
