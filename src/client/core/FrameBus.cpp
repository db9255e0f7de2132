#include "client/core/FrameBus.h"

#include <chrono>
#include <exception>

#include "lite/core/Delegate.h"
#include "client/core/VeskEngine.h"
#include "engine/Time.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Client {

using Tech::Vesk::Logger::Log;

void FrameBus::init() {
    if (inited_) return;
    inited_ = true;
    VeskEngine::BEAT_BY_FRAME.Add(Delegate<void()>::Bind<&FrameBus::OnFrame>());
}

void FrameBus::Add(const std::shared_ptr<IOnFrame>& obj, bool isWeak) {
    init();
    if (!obj) return;
    std::unique_ptr<OnFrameItem> item;
    if (isWeak) item = std::make_unique<WeakOnFrameItem>(obj);
    else item = std::make_unique<FixedOnFrameItem>(obj);
    AddOrRemoveQueue.push_back({obj.get(), std::move(item)});
}

void FrameBus::Remove(const IOnFrame* obj) {
    init();
    if (!obj) return;
    AddOrRemoveQueue.push_back({obj, nullptr});
}

bool FrameBus::Exist(const IOnFrame* obj) {
    init();
    if (!obj) return false;
    if (indexOf_.contains(obj)) return true;
    for (auto it = AddOrRemoveQueue.rbegin(); it != AddOrRemoveQueue.rend(); ++it)
        if (it->key == obj) return it->item != nullptr;
    return false;
}

void FrameBus::Reset(const IOnFrame* obj, float time) {
    init();
    auto found = indexOf_.find(obj);
    if (found == indexOf_.end()) return;
    OnFrameItem& item = *items_[found->second];
    item.callTime = time;
    item.passTime = 0.0f;
}

const OnFrameItem* FrameBus::Item(const IOnFrame* obj) {
    auto found = indexOf_.find(obj);
    return found == indexOf_.end() ? nullptr : items_[found->second].get();
}

std::map<std::string, int> FrameBus::CountByType() {
    init();
    std::map<std::string, int> counts;
    for (const auto& item : items_) {
        std::string type = item->TypeName();
        if (!type.empty()) ++counts[type];
    }
    return counts;
}

void FrameBus::applyRequests() {
    for (Request& request : AddOrRemoveQueue) {
        auto found = indexOf_.find(request.key);
        if (request.item) {
            if (found != indexOf_.end()) {
                items_[found->second] = std::move(request.item);
            } else {
                indexOf_.emplace(request.key, items_.size());
                keys_.push_back(request.key);
                items_.push_back(std::move(request.item));
            }
        } else if (found != indexOf_.end()) {
            // Swap with the last entry; the order between items is free.
            size_t index = found->second;
            size_t last = items_.size() - 1;
            if (index != last) {
                items_[index] = std::move(items_[last]);
                keys_[index] = keys_[last];
                indexOf_[keys_[index]] = index;
            }
            items_.pop_back();
            keys_.pop_back();
            indexOf_.erase(found);
        }
    }
    AddOrRemoveQueue.clear();
}

void FrameBus::runItem(size_t index, float deltaTime, bool develop) {
    OnFrameItem& item = *items_[index];
    if (item.callTime > 0.0f) {
        item.passTime += deltaTime;
        if (item.passTime < item.callTime) return;
        // Due: the remainder is dropped, not carried over.
        item.callTime = 0.0f;
        item.passTime = 0.0f;
    }
    try {
        if (develop) {
            auto begin = std::chrono::system_clock::now();
            item.callTime = item.Execute();
            auto spent = std::chrono::system_clock::now() - begin;
            item.executeTicks += std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(spent).count();
        } else {
            item.callTime = item.Execute();
        }
        if (item.callTime < 0.0f) AddOrRemoveQueue.push_back({keys_[index], nullptr});
    } catch (...) {
        Log::Error("Execute OnFrame() Error : " + item.ToString(), std::current_exception());
        AddOrRemoveQueue.push_back({keys_[index], nullptr});
    }
}

void FrameBus::OnFrame() {
    init();
    if (!AddOrRemoveQueue.empty()) applyRequests();
    if (items_.empty()) return;
    const float deltaTime = Engine::Time::deltaTime();
    const bool develop = VeskEngine::Develop();
    // Items registered during the walk wait in the queue, so the table's size is fixed here.
    const size_t count = items_.size();
    for (size_t i = 0; i < count; ++i) runItem(i, deltaTime, develop);
}

} // namespace Tech::Vesk::Client
