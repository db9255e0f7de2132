/*
 * Keeps a process-wide map from class name to the object that answers its static calls, guarded by
 * one mutex, and builds the exceptions for failed lookups and conversions. JavaClass::CallStatic
 * looks its class up here on each call, so replacing or clearing a class takes effect at the next
 * call.
 */
#include "engine/Java.h"

#include <map>
#include <mutex>

namespace Engine {

namespace {

struct Registry {
    std::mutex lock;
    // std::less<> lets find take a string_view without building a string.
    std::map<std::string, std::shared_ptr<JavaObject>, std::less<>> classes;
};

Registry& registry() {
    static auto* r = new Registry();  // calls may come during static teardown
    return *r;
}

} // namespace

std::string JavaKindName(const JavaValue& value) {
    static constexpr const char* kNames[] = {"void", "boolean", "int", "long", "float", "double", "String", "Object", "Proxy"};
    // The names follow the order of JavaValue's alternatives: an int32_t has index 2 and gives
    // "int". A change to the variant must be made here too.
    return kNames[value.index()];
}

JavaException JavaObject::NoSuchMethod(std::string_view method, std::size_t argumentCount) const {
    return JavaException("java.lang.NoSuchMethodError: no method '" + std::string(method) + "' with " +
                         std::to_string(argumentCount) + " arguments in class " + className_);
}

void JavaRegistry::RegisterClass(std::string className, std::shared_ptr<JavaObject> statics) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    r.classes[std::move(className)] = std::move(statics);
}

std::shared_ptr<JavaObject> JavaRegistry::FindClass(std::string_view className) {
    auto& r = registry();
    std::lock_guard guard(r.lock);
    const auto it = r.classes.find(className);
    // A class registered with null statics counts as not found, so callers never receive null.
    if (it == r.classes.end() || !it->second)
        throw JavaException("java.lang.ClassNotFoundException: " + std::string(className));
    return it->second;
}

void JavaRegistry::Clear() {
    auto& r = registry();
    // Declared outside the locked block so that it outlives the guard.
    std::map<std::string, std::shared_ptr<JavaObject>, std::less<>> old;
    {
        std::lock_guard guard(r.lock);
        old.swap(r.classes);
    }
    // The classes go outside the lock: their destructors may call back.
}

namespace detail {

void wrongJavaKind(std::string_view method, const JavaValue& value, const char* wanted) {
    throw JavaException("java.lang.ClassCastException: " + std::string(method) + " returned a " + JavaKindName(value) +
                        ", not " + wanted);
}

} // namespace detail
} // namespace Engine
