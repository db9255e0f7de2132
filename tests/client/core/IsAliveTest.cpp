/*
 * Checks which pointers IsAlive accepts and when it calls their target absent. Engine objects and
 * destroyables can be destroyed while shared pointers still hold them, so for these the answer
 * follows the object's own state and not just the pointer. Any other type counts as alive as long
 * as the pointer leads to an object. The accepted pointer forms are checked at compile time, the
 * answers at run time.
 */
#include "client/core/IsAlive.h"

#include <gtest/gtest.h>

#include <memory>

#include "client/entity/GameEntity.h"
#include "common/EngineFixture.h"
#include "engine/GameObject.h"

namespace Tech::Vesk {
namespace {

// Satisfied when the call compiles, so a refused pointer form shows up as false instead of a build
// error.
template <class P>
concept Askable = requires(const P& p) { IsAlive(p); };

// A raw pointer may point at a freed object: no form takes one.
static_assert(!Askable<const Engine::GameObject*> && !Askable<Engine::GameObject*>);
static_assert(!Askable<Client::Entity::GameEntity*>);
static_assert(Askable<std::shared_ptr<Engine::GameObject>> && Askable<std::weak_ptr<Client::Entity::GameEntity>>);

class IsAliveTest : public Testing::EngineFixture {};

TEST_F(IsAliveTest, AnEngineObjectIsAbsentWhenNullOrDestroyedByTheEngine) {
    auto go = Engine::GameObject::Create("a");
    std::weak_ptr<Engine::GameObject> weak = go;
    std::weak_ptr<Engine::Object> weakBase = go;
    EXPECT_TRUE(IsAlive(go));
    EXPECT_TRUE(IsAlive(weak));
    EXPECT_TRUE(IsAlive(weakBase));

    Engine::Destroy(go);  // outside a frame: at once
    EXPECT_FALSE(IsAlive(go)) << "destroyed, though the pointer still holds it";
    // The weak pointer could still be locked here, as go holds the object; the answer is false
    // because the engine destroyed it.
    EXPECT_FALSE(IsAlive(weak));
    EXPECT_FALSE(IsAlive(weakBase));
    go.reset();
    EXPECT_FALSE(IsAlive(weak));
    EXPECT_FALSE(IsAlive(std::shared_ptr<Engine::GameObject>()));
}

TEST_F(IsAliveTest, ADestroyableIsAbsentWhenNullOrDestroyed) {
    auto entity = Client::Entity::GameEntity::Create("e1");
    std::weak_ptr<Client::Entity::GameEntity> weak = entity;
    std::shared_ptr<Sys::IDestroyable> asDestroyable = entity;
    EXPECT_TRUE(IsAlive(entity));
    EXPECT_TRUE(IsAlive(asDestroyable));
    EXPECT_TRUE(IsAlive(weak));

    entity->Destroy();
    EXPECT_FALSE(IsAlive(entity));
    EXPECT_FALSE(IsAlive(asDestroyable));
    EXPECT_FALSE(IsAlive(weak));
    entity.reset();
    asDestroyable.reset();
    // Both owners are gone now, so the weak pointer has expired.
    EXPECT_FALSE(IsAlive(weak));
}

TEST_F(IsAliveTest, AnyOtherObjectIsAliveWhileItExists) {
    auto number = std::make_shared<int>(3);
    std::weak_ptr<int> weak = number;
    EXPECT_TRUE(IsAlive(number));
    EXPECT_TRUE(IsAlive(weak));
    number.reset();
    EXPECT_FALSE(IsAlive(number));
    EXPECT_FALSE(IsAlive(weak));
}

} // namespace
} // namespace Tech::Vesk
