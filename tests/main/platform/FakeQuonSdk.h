#pragma once
// A fake of the Android publisher SDK's Java side: the bridge class and its
// object, registered with the engine's Java registry. It records every call,
// keeps the callback proxy it is given, and replies the way the real SDK
// does: from a thread of its own, calling the proxy's reply methods.

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Java.h"
#include "main/platform/AndroidQuonPlatformSDK.h"

namespace Tech::Vesk::Testing {

class FakeQuonBridge final : public Engine::JavaObject {
public:
    struct Reply {
        std::string name, type, msg;
    };

    FakeQuonBridge() : JavaObject(Platform::AndroidQuonPlatformSDK::JavaClassName()) {}

    /// "Method(arg, ...)" for each call, oldest first.
    std::vector<std::string> calls() const {
        std::lock_guard guard(lock_);
        return calls_;
    }
    std::shared_ptr<Engine::JavaProxy> callback() const {
        std::lock_guard guard(lock_);
        return callback_;
    }
    /// The reply the SDK sends from its own thread while `method` is still being called.
    void ReplyDuring(std::string method, Reply reply) {
        std::lock_guard guard(lock_);
        during_.emplace_back(std::move(method), std::move(reply));
    }
    /// Sends a reply from a thread of the SDK's own (joined before this returns).
    void SendReply(const Reply& reply) const {
        const auto proxy = callback();
        std::thread sdkThread([&] {
            proxy->Invoke(reply.name, std::vector<Engine::JavaValue>{reply.type, reply.msg});
        });
        sdkThread.join();
    }

    Engine::JavaValue Invoke(std::string_view method, std::span<const Engine::JavaValue> args) override {
        std::string call(method);
        call += "(";
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i) call += ", ";
            if (auto* s = std::get_if<std::string>(&args[i])) call += *s;
            else if (auto* n = std::get_if<int32_t>(&args[i])) call += std::to_string(*n);
            else call += Engine::JavaKindName(args[i]);
        }
        call += ")";
        std::vector<Reply> replies;
        {
            std::lock_guard guard(lock_);
            calls_.push_back(call);
            if (method == "SetCallBack" && args.size() == 1)
                callback_ = std::get<std::shared_ptr<Engine::JavaProxy>>(args[0]);
            for (const auto& [m, r] : during_)
                if (m == method) replies.push_back(r);
        }
        for (const auto& r : replies) SendReply(r);
        return {};
    }

private:
    mutable std::mutex lock_;
    std::vector<std::string> calls_;
    std::shared_ptr<Engine::JavaProxy> callback_;
    std::vector<std::pair<std::string, Reply>> during_;
};

/// The bridge class's statics: "getInstance" hands out the bridge.
class FakeQuonClass final : public Engine::JavaObject {
public:
    FakeQuonClass() : JavaObject(Platform::AndroidQuonPlatformSDK::JavaClassName()) {}
    std::shared_ptr<FakeQuonBridge> bridge = std::make_shared<FakeQuonBridge>();
    int instanceCalls = 0;
    Engine::JavaValue Invoke(std::string_view method, std::span<const Engine::JavaValue> args) override {
        if (method != "getInstance" || !args.empty()) throw NoSuchMethod(method, args.size());
        ++instanceCalls;
        return std::shared_ptr<Engine::JavaObject>(bridge);
    }

    /// Makes this the class the engine's Java bridge finds.
    static std::shared_ptr<FakeQuonClass> Install() {
        auto statics = std::make_shared<FakeQuonClass>();
        Engine::JavaRegistry::RegisterClass(Platform::AndroidQuonPlatformSDK::JavaClassName(), statics);
        return statics;
    }
};

} // namespace Tech::Vesk::Testing
