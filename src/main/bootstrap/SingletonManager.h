#pragma once
// SingletonManager: every singleton in the order it was created, so that
// they are torn down together, newest first: a singleton's OnDestroy can
// still use the ones created before it. While that teardown runs, no
// singleton can be created. Main thread only.

#include <memory>

#include "main/bootstrap/LifeCycleObj.h"

namespace Tech::Vesk::Bootstrap {

class SingletonManager {
public:
    SingletonManager() = delete;

    /// Initialises `obj` and records it. Null, and objects that are not a
    /// LifeCycleObj, are ignored.
    static void Add(const std::shared_ptr<IInitable>& obj);
    /// Destroys every recorded singleton that is not destroyed yet, newest
    /// first, then forgets them all. Singletons asked for afterwards are new.
    static void Destroy();
    /// True while Destroy runs.
    static bool IsDestroy();
    static void SetIsDestroy(bool isDestroy);
    /// How many singletons are recorded.
    static int Count();
};

} // namespace Tech::Vesk::Bootstrap
