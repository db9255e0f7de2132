#pragma once

#include <cstddef>
#include <cstdint>

namespace Tech::Vesk::Sys {

class ADestroyableObject;

/// Registry of every constructed and not yet destroyed `ADestroyableObject`,
/// keyed by the object's identity (its address). It holds plain pointers and
/// never keeps an object alive: objects leave it when destroyed or when their
/// C++ destructor runs, so it never lists a dead object.
class DestroyableObjectBus {
public:
    /// A walk over the live registered objects in registration order. It sees
    /// the objects registered when it began that are still registered when it
    /// reaches them, so objects may be destroyed (or die) during the walk.
    class Enumerator {
    public:
        /// Moves to the next live object; false at the end.
        bool MoveNext();
        /// The object reached by the last successful `MoveNext`, else null.
        ADestroyableObject* Current() const { return current_; }
        /// Starts the walk again from the first object.
        void Reset() { next_ = 0; current_ = nullptr; }

    private:
        friend class DestroyableObjectBus;
        explicit Enumerator(std::uint64_t end) : end_(end) {}
        std::uint64_t next_ = 0; // registration number to look at next
        std::uint64_t end_;      // first registration number after the walk began
        ADestroyableObject* current_ = nullptr;
    };

    /// Registers `obj`; null and destroyed objects are ignored, a registered one stays as it is.
    static void Add(ADestroyableObject* obj);
    /// Unregisters `obj`; null and unknown objects are ignored.
    static void Remove(const ADestroyableObject* obj);
    /// Whether `obj` is registered.
    static bool Has(const ADestroyableObject* obj);
    /// Number of registered objects.
    static std::size_t Count();
    static Enumerator GetEnumerator();
};

} // namespace Tech::Vesk::Sys
