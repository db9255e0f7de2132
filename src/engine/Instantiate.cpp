/*
 * Copying runs in two phases. copyTree first builds a detached tree whose objects carry the
 * template flag, without touching the world's lists. instantiate then renames the root, lets
 * enterScene clear the flags and list every object and component in the world, links the root to
 * its parent or to the roots, and finally runs Lifecycle::syncTree over the finished tree. Both
 * public overloads end in that one function and differ only in whether a position is passed.
 */
#include "engine/Instantiate.h"

#include <optional>

#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/TypeName.h"
#include "engine/internal/Lifecycle.h"
#include "engine/internal/World.h"
#include "engine/internal/Alive.h"

namespace Engine {

namespace detail {

/// Builds copies outside the scene, then places them in it at once.
struct Instantiation {
    // Recurses depth first and returns a tree that nothing else owns yet. Dead components and
    // children are skipped, so the copy can have fewer of both than the original's lists.
    static std::shared_ptr<GameObject> copyTree(const GameObject& original, bool asTemplate) {
        std::shared_ptr<GameObject> copy(new GameObject(original.name(), true));
        copy->activeSelf_ = original.activeSelf_;
        copy->layer_ = original.layer_;
        Transform& tf = copy->transform_;
        tf.setLocalPosition(original.transform_.localPosition());
        tf.setLocalEulerAngles(original.transform_.localEulerAngles());
        tf.setLocalScale(original.transform_.localScale());
        if (original.rect_) copy->rect_ = std::make_unique<RectTransform>(*original.rect_);
        for (const auto& component : original.components_) {
            if (!detail::alive(component)) continue;
            const std::string type = ComponentRegistry::NameOf(*component);
            std::shared_ptr<Component> made;
            try {
                if (!type.empty()) made = ComponentRegistry::Create(type);
            } catch (...) {
                // A component that can't be made costs only itself: the error is logged and the
                // loop moves on, so the caller still gets a tree.
                Debug::LogError("Can't copy " + component->ToString() + " of '" + original.name() +
                                "': its constructor threw " + DescribeCurrentException());
                continue;
            }
            if (!made) {
                Debug::LogError("Can't copy " + component->ToString() + " of '" + original.name() +
                                "': its type is not registered with the component registry");
                continue;
            }
            made->enabled_ = component->enabled_;
            for (const ComponentField* field : ComponentRegistry::Fields(type)) {
                // The try block surrounds a single field, so one that throws is logged and the
                // remaining fields are still copied.
                try {
                    field->Copy(*component, *made);
                } catch (...) {
                    Debug::LogError("Can't copy field '" + field->name() + "' of " + component->ToString() + ": " +
                                    DescribeCurrentException());
                }
            }
            // Attached only after the enabled flag and the fields are set, so the object never
            // holds a half-filled component.
            copy->attachComponent(made);
        }
        for (const auto& child : original.children_) {
            if (!detail::alive(child)) continue;
            auto childCopy = copyTree(*child, true);
            childCopy->parent_ = copy;
            copy->children_.push_back(childCopy);
        }
        copy->template_ = asTemplate;
        return copy;
    }

    // Turns a template-flagged tree into scene objects, in creation order.
    static void enterScene(const std::shared_ptr<GameObject>& object) {
        // Appends in pre-order: an object, its components, then each child's subtree. A root A
        // with children B and D, where B holds C, is listed as A, B, C, D.
        auto& w = world();
        object->template_ = false;
        w.objects.push_back(object);
        for (const auto& component : object->components_) w.components.push_back(component);
        for (const auto& child : object->children_) enterScene(child);
    }

    static std::shared_ptr<GameObject> instantiate(const std::shared_ptr<GameObject>& original,
                                                   std::optional<Vector3> position,
                                                   const std::shared_ptr<GameObject>& parent) {
        if (!detail::alive(original)) {
            Debug::LogError("Can't instantiate: the original is null or destroyed");
            return nullptr;
        }
        // A null parent is valid and means a root. A template parent is refused because the copy's
        // objects are about to become scene objects.
        if (parent && (!detail::alive(parent) || parent->template_)) {
            Debug::LogError("Can't instantiate '" + original->name() + "' under '" + (parent ? parent->name() : "") +
                            "': the parent is destroyed or a template");
            return nullptr;
        }
        // The whole copy is complete before any child list changes, so `parent` may be `original`
        // itself: the new child is appended afterwards and is not copied in turn.
        auto copy = copyTree(*original, true);
        copy->assignName(original->name() + "(Clone)");
        enterScene(copy);
        copy->parent_ = parent;
        placementChanged();
        if (parent) parent->children_.push_back(copy);
        else world().roots.push_back(copy);
        // Must follow the assignment of parent_, since a world position depends on the parent's
        // placement. Under an unrotated, unscaled parent at x = 10, world x = 12 means local x =
        // 2.
        if (position) copy->transform_.setPosition(*position);
        // Last, so that component callbacks find the tree listed, parented and already moved.
        Lifecycle::syncTree(*copy);
        return copy;
    }
};

} // namespace detail

std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original,
                                        const std::shared_ptr<GameObject>& parent) {
    return detail::Instantiation::instantiate(original, std::nullopt, parent);
}

std::shared_ptr<GameObject> Instantiate(const std::shared_ptr<GameObject>& original, Vector3 position,
                                        const std::shared_ptr<GameObject>& parent) {
    return detail::Instantiation::instantiate(original, position, parent);
}

} // namespace Engine
