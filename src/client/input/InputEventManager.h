#pragma once
// InputEventManager: the gesture recognisers and the beat that runs them.
// While started, its Beat is subscribed to VeskEngine::BEAT_BY_PRE_FRAME
// and calls Beat on each recogniser in list order; a recogniser that fails
// is logged ("Input event <type> beat error : <message>") and the others
// still run. Stopping freezes every gesture in progress where it stands;
// starting again goes on from there.
//
//   auto pinch = InputEventDispatcher::IEM()->GetOrNewEvent<ScaleEvent>();
//
// Main thread only.

#include <memory>
#include <type_traits>
#include <vector>

#include "client/input/IInputEvent.h"

namespace Tech::Vesk::Reflection {
class TypeDescriptor;
}

namespace Tech::Vesk::Client::Input {

class InputEventManager {
public:
    /// An empty list, started.
    InputEventManager();
    /// Stops first: a manager that is gone is never beaten.
    ~InputEventManager();
    InputEventManager(const InputEventManager&) = delete;
    InputEventManager& operator=(const InputEventManager&) = delete;

    /// Subscribes Beat to the pre-frame beat unless it is already.
    void Start();
    /// Unsubscribes it.
    void Stop();
    /// Whether Beat is subscribed.
    bool IsActive() const noexcept { return isActive_; }

    /// The first recogniser that is a T (or derived from it), else a new T
    /// appended to the list.
    template <class T>
    std::shared_ptr<T> GetOrNewEvent() {
        static_assert(std::is_base_of_v<IInputEvent, T> && std::is_default_constructible_v<T>,
                      "GetOrNewEvent<T> makes a T with its default constructor: T must be an IInputEvent that has one");
        for (const auto& event : events_)
            if (auto typed = std::dynamic_pointer_cast<T>(event)) return typed;
        auto made = std::make_shared<T>();
        events_.push_back(made);
        return made;
    }
    /// The same for a registered type (VESK_TYPE with IInputEvent among its
    /// bases); null, with an error logged, when it is none or cannot be
    /// made with a default constructor.
    std::shared_ptr<IInputEvent> GetOrNewEvent(const Reflection::TypeDescriptor& type);

    /// Appends a recogniser made by the caller (one that takes constructor
    /// arguments, such as ButtonEvent(2) for the middle button).
    void AddEvent(std::shared_ptr<IInputEvent> event) {
        if (event) events_.push_back(std::move(event));
    }

    /// The recognisers in beat order.
    const std::vector<std::shared_ptr<IInputEvent>>& Events() const noexcept { return events_; }
    /// Removes every recogniser.
    void Clear() { events_.clear(); }

    /// One frame: Beat on each recogniser in list order. Recognisers added
    /// during the pass run in it; one removed is kept alive until its Beat ends.
    void Beat();

private:
    std::vector<std::shared_ptr<IInputEvent>> events_;
    bool isActive_ = false;
};

} // namespace Tech::Vesk::Client::Input
