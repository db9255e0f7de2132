/*
 * Carries replies from the Java side's threads to handlers on the main thread. Invoke checks the
 * method name and arguments, Callback queues the reply, and deliver later logs it and runs the
 * waiting handler. The handler map has no lock, so it must be touched on the main thread only.
 */
#include "main/platform/AndroidQuonPlatformCallback.h"

#include <algorithm>

#include "client/core/MainThreadCallback.h"
#include "main/log/LogExtension.h"

namespace Tech::Vesk::Platform {

AndroidQuonPlatformCallback::AndroidQuonPlatformCallback() : Engine::JavaProxy(JavaInterfaceName()) {}

void AndroidQuonPlatformCallback::SetCallback(const std::string& name, Handler handler) {
    dictCallback_.insert_or_assign(name, std::move(handler));
}

// The object must be owned by a shared_ptr: otherwise weak_from_this gives an empty pointer and
// each reply is dropped without even a log line.
void AndroidQuonPlatformCallback::Callback(std::string name, std::string responseType, std::string msg) {
    // Only the thread-safe queue is touched here; the rest happens on the main thread.
    Client::MainThreadCallback::Add(
        [weak = weak_from_this(), name = std::move(name), type = std::move(responseType), msg = std::move(msg)] {
            // A reply still queued when the object is destroyed is discarded here.
            if (auto self = weak.lock()) self->deliver(name, type, msg);
        });
}

// The reply is logged before the lookup, so one that nobody waits for, such as
// "BindEmailResponse", still leaves a record.
void AndroidQuonPlatformCallback::deliver(const std::string& name, const std::string& responseType, const std::string& msg) {
    const std::string text = name + " " + responseType + ": " + msg;
    if (responseType == "failed") Logger::LogExtension::LogError(*this, text);
    else if (responseType == "cancel") Logger::LogExtension::LogWarn(*this, text);
    else Logger::LogExtension::Log(*this, text);
    const auto it = dictCallback_.find(name);
    if (it == dictCallback_.end()) return;
    // Removed before the call: a handler runs once, and may register the next one.
    Handler handler = std::move(it->second);
    dictCallback_.erase(it);
    if (handler) handler(responseType, msg);
}

Engine::JavaValue AndroidQuonPlatformCallback::Invoke(std::string_view method, std::span<const Engine::JavaValue> args) {
    const bool known = std::find(std::begin(ReplyMethods), std::end(ReplyMethods), method) != std::end(ReplyMethods);
    // The size is tested first, so front() and back() are never called on an empty span and name
    // two different arguments.
    const bool twoTexts = args.size() == 2 && std::holds_alternative<std::string>(args.front()) &&
                          std::holds_alternative<std::string>(args.back());
    if (!known || !twoTexts)
        throw Engine::JavaException("java.lang.NoSuchMethodError: " + interfaceName() + " has no method '" +
                                    std::string(method) + "' taking " + std::to_string(args.size()) + " arguments of these kinds");
    Callback(std::string(method), std::get<std::string>(args.front()), std::get<std::string>(args.back()));
    return {};
}

} // namespace Tech::Vesk::Platform
