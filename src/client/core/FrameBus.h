#pragma once
// FrameBus: the process-wide scheduler of periodic work on the main thread.
//
// An IOnFrame registers once and is then called every frame, or after the
// interval that its last call returned. Registrations and removals requested
// at any time are buffered and applied at the start of the next pass, so the
// table never changes while it is walked; a pass without changes allocates
// nothing. The engine driver runs the pass every frame, before the command
// bus and the frame beat.
//
// A registration belongs to its object: a weak one whose target is gone
// answers for nobody, not even for a new object that now lives at the dead
// one's address. Main thread only (checked in debug builds and in develop
// mode).

#include <map>
#include <memory>
#include <string>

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
    /// The live registration of `obj`, or null; its timing and execution time
    /// are those of this moment, until the next pass.
    static const OnFrameItem* Item(const IOnFrame* obj);
    /// Live items per type name; dead weak targets are not counted.
    static std::map<std::string, int> CountByType();
    /// The scheduler pass, which the engine driver runs every frame.
    static void OnFrame();

    // The table (`OnFrameObjs`) and the pending requests (`AddOrRemoveQueue`)
    // live in the facade's context.
};

} // namespace Tech::Vesk::Client
