/*
 * Keeps an object's bus listing in step with its life, and makes teardown a single, non-throwing
 * step for whoever calls it.
 */
#include "lite/core/ADestroyableObject.h"

#include <exception>
#include <string>

#include "lite/core/DestroyableObjectBus.h"
#include "lite/core/Exception.h"
#include "lite/core/TypeName.h"
#include "lite/log/Log.h"

namespace Tech::Vesk::Sys {

ADestroyableObject::ADestroyableObject() { DestroyableObjectBus::Add(this); }

ADestroyableObject::~ADestroyableObject() { DestroyableObjectBus::Remove(this); }

void ADestroyableObject::Destroy() {
    if (_isDestroyed) return;
    // Set before onDestroy runs, so a nested Destroy() from there returns at once, and a failed
    // teardown is not repeated.
    _isDestroyed = true;
    DestroyableObjectBus::Remove(this);
    try {
        onDestroy();
    } catch (...) {
        auto ex = std::current_exception();
        Logger::Log::Error("Destroy error, type=" + QualifiedTypeNameOf(*this) + ", error=" + ExceptionMessage(ex), ex);
    }
}

} // namespace Tech::Vesk::Sys
