#pragma once

namespace Tech::Vesk::Sys {

/// An object with an explicit, once-only destruction: `Destroy()` releases what
/// the object holds; the C++ object itself lives on while references remain.
class IDestroyable {
public:
    virtual ~IDestroyable() = default;
    /// Destroys the object; a second call does nothing.
    virtual void Destroy() = 0;
    /// True once `Destroy()` has been called.
    virtual bool IsDestroyed() const = 0;
};

} // namespace Tech::Vesk::Sys
