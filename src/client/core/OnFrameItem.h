#pragma once
// The scheduler's registrations: one item per registered object, holding it
// strongly (FixedOnFrameItem) or weakly (WeakOnFrameItem).

#include <cstdint>
#include <memory>
#include <string>

#include "client/core/IOnFrame.h"

namespace Tech::Vesk::Client {

/// Base of the two registration kinds, with the item's timing.
class OnFrameItem {
public:
    virtual ~OnFrameItem() = default;

    float callTime = 0.0f;     ///< seconds until the next call; <= 0 means due now
    float passTime = 0.0f;     ///< game seconds accumulated while callTime > 0
    int64_t executeTicks = 0;  ///< total call time in 100 ns ticks (development mode only)

    /// Calls the registered object; the result is its next interval. Base: -1.
    virtual float Execute() { return -1.0f; }
    /// Full type name of the registered object; empty when there is none.
    virtual std::string TypeName() const { return {}; }
    /// Text form of the registered object.
    virtual std::string ToString() const { return {}; }
    /// "OnFrame(<type>,callTime=<s>,passTime=<s>,execTime=<ticks>)".
    virtual std::string Detail() const;
};

/// Holds its object strongly.
class FixedOnFrameItem final : public OnFrameItem {
public:
    explicit FixedOnFrameItem(std::shared_ptr<IOnFrame> target) : obj(std::move(target)) {}

    float Execute() override { return obj->OnFrame(); }
    std::string TypeName() const override { return QualifiedTypeNameOf(*obj); }
    std::string ToString() const override { return obj->ToString(); }
    std::string Detail() const override { return OnFrameItem::Detail() + "\n" + obj->ToString(); }

    std::shared_ptr<IOnFrame> obj;
};

/// Holds its object weakly; once the object is gone, Execute returns -1 and
/// the item is removed.
class WeakOnFrameItem final : public OnFrameItem {
public:
    explicit WeakOnFrameItem(const std::shared_ptr<IOnFrame>& target) : _ref(target) {}

    float Execute() override {
        auto target = _ref.lock();
        return target ? target->OnFrame() : -1.0f;
    }
    std::string TypeName() const override {
        auto target = _ref.lock();
        return target ? QualifiedTypeNameOf(*target) : std::string();
    }
    std::string ToString() const override {
        auto target = _ref.lock();
        return target ? target->ToString() : std::string();
    }
    std::string Detail() const override {
        auto target = _ref.lock();
        return target ? OnFrameItem::Detail() + "\n" + target->ToString() : OnFrameItem::Detail();
    }

    std::weak_ptr<IOnFrame> _ref;
};

} // namespace Tech::Vesk::Client
