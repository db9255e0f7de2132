#pragma once

#include "lite/core/IDestroyable.h"

namespace Tech::Vesk::Sys {

/// Base of destroyable objects that the `DestroyableObjectBus` lists while they
/// are live. Construction registers the object; `Destroy()` unregisters it and
/// then runs `onDestroy()` once, logging its failure as
/// "Destroy error, type=<full type name>, error=<message>".
///
/// The bus never owns the object: a C++ object that dies without `Destroy()`
/// leaves the bus in its destructor, which does not run `onDestroy()`.
/// Objects are not copyable, since the bus knows each one by its address.
class ADestroyableObject : public IDestroyable {
public:
    ADestroyableObject();
    ~ADestroyableObject() override;
    ADestroyableObject(const ADestroyableObject&) = delete;
    ADestroyableObject& operator=(const ADestroyableObject&) = delete;

    void Destroy() override;
    bool IsDestroyed() const override { return _isDestroyed; }

protected:
    /// The subclass's own teardown; called once, by the first `Destroy()`.
    virtual void onDestroy() = 0;

private:
    bool _isDestroyed = false;
};

} // namespace Tech::Vesk::Sys
