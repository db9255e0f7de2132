#pragma once
// Assets: engine objects that are data rather than scene nodes (texts,
// textures, sprites, audio clips, fonts, materials, data objects), and the
// run-time descriptor of an asset class that typed loads test against.
//
// Like every engine object an asset can be destroyed while shared pointers
// to it remain; isDestroyed() then reads true. Assets are made with the Create
// functions of their classes, never registered in the scene.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Object.h"
#include "engine/TypeName.h"

namespace Engine {

/// Base of the data assets.
class Asset : public Object {
protected:
    explicit Asset(std::string name) : Object(std::move(name)) {}
};

/// An engine data object: an asset class of the game's own, with no data
/// the engine knows about. Made with DataObject::Create<T>().
class DataObject : public Asset {
public:
    template <class T>
    static std::shared_ptr<T> Create(std::string name = {}) {
        static_assert(std::is_base_of_v<DataObject, T>, "DataObject::Create makes data object classes");
        auto object = std::make_shared<T>();
        object->assignName(std::move(name));
        return object;
    }

protected:
    DataObject() : Asset({}) {}
};

/// Describes one engine object class at run time: its short name and an
/// instance test that accepts the class and everything derived from it.
/// Loads that take a descriptor treat null as "any asset".
class AssetType {
public:
    /// The descriptor of `T` (one per class; compare by address).
    template <class T>
    static const AssetType* Of() {
        static_assert(std::is_base_of_v<Object, T>, "asset types are engine object classes");
        static const AssetType type(shortName(TypeName(typeid(T))),
                                    +[](const Object& object) { return dynamic_cast<const T*>(&object) != nullptr; });
        return &type;
    }

    /// "Sprite", "Texture2D", ... (the class name without namespaces).
    const std::string& name() const noexcept { return name_; }
    /// Whether `object` is of this class or derived from it.
    bool IsInstance(const Object& object) const { return test_(object); }

    /// The name of `type`, empty for null ("any asset").
    static std::string NameOf(const AssetType* type) { return type ? type->name_ : std::string(); }
    /// Whether `object` is alive and passes `type` (null passes everything).
    static bool Accepts(const AssetType* type, const std::shared_ptr<Object>& object) {
        return object && !object->isDestroyed() && (!type || type->IsInstance(*object));
    }

private:
    AssetType(std::string name, bool (*test)(const Object&)) : name_(std::move(name)), test_(test) {}
    static std::string shortName(std::string qualified) {
        const auto colons = qualified.rfind("::");
        return colons == std::string::npos ? qualified : qualified.substr(colons + 2);
    }

    std::string name_;
    bool (*test_)(const Object&);
};

/// The class name of `object` without namespaces ("Sprite"); empty for null.
std::string AssetClassName(const Object* object);

} // namespace Engine
