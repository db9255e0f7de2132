#pragma once
// Singleton<T>: a LifeCycleObj subclass with one lazily created instance
// per process.
//
//   class FileManager : public Singleton<FileManager> { ... };
//   auto files = FileManager::Instance();   // created, recorded and initialised on first use
//
// The instance is stored before it is initialised, so code inside OnInit
// that asks for Instance() gets the object under construction. While
// SingletonManager tears everything down, Instance() of an absent singleton
// is null (with a warning): callers must cope with null then. Main thread
// only.

#include <memory>
#include <type_traits>

#include "lite/core/FacadeContext.h"
#include "lite/core/TypeName.h"
#include "main/bootstrap/LifeCycleObj.h"
#include "main/bootstrap/SingletonManager.h"
#include "main/log/LogHelper.h"

namespace Tech::Vesk::Bootstrap {

namespace detail {
/// The instance of one singleton type.
template <class T>
struct SingletonState {
    static constexpr FacadeInfo Facade{"Singleton", FacadeLayer::Main, FacadeThreads::Main};
    std::shared_ptr<T> instance;
};
} // namespace detail

template <class T>
class Singleton : public LifeCycleObj {
public:
    /// The instance, created on first use; null during SingletonManager::Destroy.
    static std::shared_ptr<T> Instance() {
        auto& s = FacadeContext<detail::SingletonState<T>>::Get();
        if (s.instance) return s.instance;
        if (SingletonManager::IsDestroy()) {
            Logger::LogHelper::LogWarn("SingletonManager", "Try to create instance " + ShortName(typeid(T)) + " while destroy");
            return nullptr;
        }
        static_assert(std::is_base_of_v<Singleton<T>, T>, "T derives from Singleton<T>");
        auto created = std::make_shared<T>();
        s.instance = created;
        SingletonManager::Add(created);
        return created;
    }

    /// Once: the lifecycle's Destroy, then, if this is T's instance, it is
    /// forgotten, so the next Instance() creates a new one.
    void Destroy() override {
        if (IsDestroyed()) return;
        LifeCycleObj::Destroy();
        auto& s = FacadeContext<detail::SingletonState<T>>::Get();
        if (s.instance.get() == this) s.instance.reset();
    }

protected:
    Singleton() = default;
};

} // namespace Tech::Vesk::Bootstrap
