#pragma once
// The engine's bridge to the Java side of an Android application, as an
// in-process stand-in: Java classes and objects are C++ objects that take
// calls by method name with plain arguments, and Java proxies are C++
// objects that implement a Java interface and receive its calls, on
// whatever thread the Java side makes them.
//
//   JavaClass sdk("com.example.Sdk");                           // a registered class
//   auto bridge = sdk.CallStatic<std::shared_ptr<JavaObject>>("getInstance");
//   bridge->Call("Login");                                      // no return value
//   int n = bridge->Call<int>("Count", std::string("items"));
//
// What the Java side holds (the classes) is registered by whoever plays it:
// a test's fake SDK, or a platform layer. JavaRegistry::Clear (and
// Player::Shutdown) forget every class. Calls into the Java side fail with
// JavaException, as a failing Java method raises one through the bridge.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

class JavaObject;
class JavaProxy;

/// A value passed to or returned by the Java side: nothing (void or null),
/// a boolean, int, long, float, double, string, object or proxy.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string,
                               std::shared_ptr<JavaObject>, std::shared_ptr<JavaProxy>>;

/// The kind of a value as Java names it: "void", "boolean", "int", "long",
/// "float", "double", "String", "Object" or "Proxy".
std::string JavaKindName(const JavaValue& value);

/// A failure raised on the Java side (or by the bridge: a missing class or
/// method, a value of the wrong kind).
class JavaException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A Java object: instance methods by name. The Java side implements Invoke.
class JavaObject : public std::enable_shared_from_this<JavaObject> {
public:
    explicit JavaObject(std::string className) : className_(std::move(className)) {}
    virtual ~JavaObject() = default;
    JavaObject(const JavaObject&) = delete;
    JavaObject& operator=(const JavaObject&) = delete;

    /// The Java class name, e.g. "com.example.Sdk".
    const std::string& className() const noexcept { return className_; }

    /// Calls `method` and converts its result to R (void: any result is dropped).
    template <class R = void, class... A>
    R Call(std::string_view method, A&&... args);

    /// The Java side's method dispatch: the result, or JavaException for an
    /// unknown method or unfitting arguments.
    virtual JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) = 0;

protected:
    /// The exception for a method this class lacks.
    JavaException NoSuchMethod(std::string_view method, std::size_t argumentCount) const;

private:
    std::string className_;
};

/// A C++ object that implements a Java interface (its fully qualified name);
/// the Java side calls Invoke, on any thread.
class JavaProxy {
public:
    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    JavaProxy(const JavaProxy&) = delete;
    JavaProxy& operator=(const JavaProxy&) = delete;

    const std::string& interfaceName() const noexcept { return interfaceName_; }

    /// A call of the interface's method `method`; JavaException when the
    /// proxy does not implement it.
    virtual JavaValue Invoke(std::string_view method, std::span<const JavaValue> args) = 0;

private:
    std::string interfaceName_;
};

/// The Java classes the application can reach, by name. Thread-safe.
class JavaRegistry {
public:
    /// Makes `statics` (the class's static methods) reachable as `className`,
    /// replacing a class of that name.
    static void RegisterClass(std::string className, std::shared_ptr<JavaObject> statics);
    /// The statics of `className`, or JavaException
    /// ("java.lang.ClassNotFoundException: <name>").
    static std::shared_ptr<JavaObject> FindClass(std::string_view className);
    /// Forgets every class.
    static void Clear();
};

/// A Java class by name, for its static methods.
class JavaClass {
public:
    explicit JavaClass(std::string className) : className_(std::move(className)) {}
    const std::string& className() const noexcept { return className_; }

    /// Calls the static method `method` and converts its result to R.
    template <class R = void, class... A>
    R CallStatic(std::string_view method, A&&... args) {
        return JavaRegistry::FindClass(className_)->Call<R>(method, std::forward<A>(args)...);
    }

private:
    std::string className_;
};

namespace detail {

template <class A>
JavaValue toJava(A&& arg) {
    using V = std::remove_cvref_t<A>;
    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int32_t> || std::is_same_v<V, int64_t> ||
                  std::is_same_v<V, float> || std::is_same_v<V, double> || std::is_same_v<V, std::string>)
        return JavaValue(std::forward<A>(arg));
    else if constexpr (std::is_convertible_v<A, std::string_view>)
        return JavaValue(std::string(std::string_view(arg)));
    else if constexpr (std::is_convertible_v<V, std::shared_ptr<JavaProxy>>)
        return JavaValue(std::shared_ptr<JavaProxy>(arg));
    else if constexpr (std::is_convertible_v<V, std::shared_ptr<JavaObject>>)
        return JavaValue(std::shared_ptr<JavaObject>(arg));
    else
        static_assert(sizeof(V) == 0, "a Java argument is a bool, int32_t, int64_t, float, double, string, object or proxy");
}

[[noreturn]] void wrongJavaKind(std::string_view method, const JavaValue& value, const char* wanted);

template <class R>
constexpr const char* javaKindOf() {
    if constexpr (std::is_same_v<R, bool>) return "boolean";
    else if constexpr (std::is_same_v<R, int32_t>) return "int";
    else if constexpr (std::is_same_v<R, int64_t>) return "long";
    else if constexpr (std::is_same_v<R, float>) return "float";
    else if constexpr (std::is_same_v<R, double>) return "double";
    else if constexpr (std::is_same_v<R, std::string>) return "String";
    else if constexpr (std::is_same_v<R, std::shared_ptr<JavaObject>>) return "Object";
    else if constexpr (std::is_same_v<R, std::shared_ptr<JavaProxy>>) return "Proxy";
    else static_assert(sizeof(R) == 0, "a Java result is a bool, int32_t, int64_t, float, double, string, object or proxy");
}

template <class R>
R fromJava(std::string_view method, JavaValue&& value) {
    if constexpr (std::is_void_v<R>) {
        return;
    } else if constexpr (std::is_same_v<R, JavaValue>) {
        return std::move(value);
    } else {
        if (auto* typed = std::get_if<R>(&value)) return std::move(*typed);
        // A Java null is a null object.
        if constexpr (std::is_same_v<R, std::shared_ptr<JavaObject>> || std::is_same_v<R, std::shared_ptr<JavaProxy>>)
            if (std::holds_alternative<std::monostate>(value)) return nullptr;
        wrongJavaKind(method, value, javaKindOf<R>());
    }
}

} // namespace detail

template <class R, class... A>
R JavaObject::Call(std::string_view method, A&&... args) {
    const std::vector<JavaValue> values{detail::toJava(std::forward<A>(args))...};
    return detail::fromJava<R>(method, Invoke(method, values));
}

} // namespace Engine
