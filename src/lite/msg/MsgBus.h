#pragma once
// MsgBus: the process-wide dispatcher for game-wide messages, as static
// operations. The dispatcher is created at first use and lives until the
// process ends; ClearListener is its only reset in a game. Main thread only.
//
//   MsgBus::AddListener("LevelWon", MsgListener::Bind<&Hud::OnLevelWon>(hud), true);
//   MsgBus::SendMsg("LevelWon", "stars", 3);

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lite/msg/MsgDispatcher.h"

namespace Tech::Vesk::Msg {

/// Static facade over one process-wide MsgDispatcher.
class MsgBus {
public:
    MsgBus() = delete;

    static void AddListener(std::string_view name, const MsgListener& listener, bool isWeak = false,
                            std::optional<std::string> info = std::nullopt) {
        dispatcher().AddListener(name, listener, isWeak, std::move(info));
    }
    static bool HasListener(std::string_view name, const MsgListener& listener) {
        return dispatcher().HasListener(name, listener);
    }
    static bool HasListener(std::string_view name) { return dispatcher().HasListener(name); }
    static std::int32_t ListenerCount(std::string_view name) { return dispatcher().ListenerCount(name); }
    static void RemoveListener(std::string_view name, const MsgListener& handler) {
        dispatcher().RemoveListener(name, handler);
    }
    static void RemoveListener(std::string_view name) { dispatcher().RemoveListener(name); }
    static void ClearListener() { dispatcher().ClearListener(); }

    static void SendMsg(std::string_view name) { dispatcher().SendMsg(name); }
    static void SendMsg(MsgData& msg) { dispatcher().SendMsg(msg); }
    static void SendMsg(MsgData&& msg) { dispatcher().SendMsg(msg); }
    static void SendMsg(MsgData* msg) { dispatcher().SendMsg(msg); }
    static void SendMsg(std::string_view name, std::string_view k1, MsgValue v1) {
        dispatcher().SendMsg(name, k1, std::move(v1));
    }
    static void SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2) {
        dispatcher().SendMsg(name, k1, std::move(v1), k2, std::move(v2));
    }
    static void SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                        std::string_view k3, MsgValue v3) {
        dispatcher().SendMsg(name, k1, std::move(v1), k2, std::move(v2), k3, std::move(v3));
    }
    static void SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                        std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4) {
        dispatcher().SendMsg(name, k1, std::move(v1), k2, std::move(v2), k3, std::move(v3), k4, std::move(v4));
    }
    static void SendMsg(std::string_view name, std::string_view k1, MsgValue v1, std::string_view k2, MsgValue v2,
                        std::string_view k3, MsgValue v3, std::string_view k4, MsgValue v4, std::string_view k5,
                        MsgValue v5) {
        dispatcher().SendMsg(name, k1, std::move(v1), k2, std::move(v2), k3, std::move(v3), k4, std::move(v4), k5,
                             std::move(v5));
    }

private:
    // `_dispatcher`, in the facade's context: created at first use, never
    // destroyed at exit, so listeners outliving static destruction never see
    // it gone.
    static MsgDispatcher& dispatcher();
};

} // namespace Tech::Vesk::Msg
