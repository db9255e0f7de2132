/*
 * Checks the life of singletons and of the manager that keeps them: creation on first access,
 * initialisation, teardown from newest to oldest, and access while teardown runs. First and Second
 * write their hook calls into one shared journal, which the tests compare as a whole, so a
 * missing, repeated or misplaced call fails. Second also asks for other singletons inside its
 * hooks and stores the answers in public fields, which a test reads through its own pointer once
 * SingletonManager::Destroy has returned.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/LogCapture.h"
#include "main/bootstrap/Singleton.h"
#include "main/bootstrap/SingletonManager.h"

namespace Tech::Vesk::Bootstrap {
namespace {

std::vector<std::string> journal;

class First : public Singleton<First> {
protected:
    void OnInit() override { journal.push_back("First.OnInit"); }
    void OnDestroy() override { journal.push_back("First.OnDestroy"); }
};

// Created through Instance by nothing but Second's OnDestroy, so no managed instance exists when
// teardown asks for it.
class Late : public Singleton<Late> {};

class Second : public Singleton<Second> {
public:
    std::weak_ptr<Second> seenInInit;  // weak: the instance must not keep itself alive
    // Starts non-null on purpose: a null found after teardown proves that OnDestroy ran and was
    // given null.
    std::shared_ptr<Late> lateSeenInDestroy = std::make_shared<Late>();
    bool firstAliveInDestroy = false;

protected:
    void OnInit() override {
        journal.push_back("Second.OnInit");
        // Instance must already know this object here; otherwise the call would start creating
        // another Second from inside the first one's OnInit.
        seenInInit = Instance();
    }
    void OnDestroy() override {
        journal.push_back("Second.OnDestroy");
        const auto first = First::Instance();
        // Holds when First was created before Second, because the older singleton is destroyed
        // later.
        firstAliveInDestroy = first && !first->IsDestroyed();
        lateSeenInDestroy = Late::Instance();
    }
};

class Failing : public Singleton<Failing> {
protected:
    void OnInit() override { throw std::runtime_error("cannot start"); }
};

class SingletonTest : public ::testing::Test {
protected:
    // Empties the journal and leaves live singletons alone. The counts and journals expected below
    // assume that none exist when a test starts.
    void SetUp() override { journal.clear(); }
};

TEST_F(SingletonTest, InstanceIsCreatedOnceAndInitialisedOnce) {
    const auto a = First::Instance();
    const auto b = First::Instance();
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a->IsInited());
    EXPECT_EQ(journal, std::vector<std::string>{"First.OnInit"});
    EXPECT_EQ(SingletonManager::Count(), 1);
}

TEST_F(SingletonTest, InstanceAskedForInsideOnInitIsTheObjectUnderConstruction) {
    const auto second = Second::Instance();
    EXPECT_EQ(second->seenInInit.lock(), second);
}

TEST_F(SingletonTest, ManagerDestroysNewestFirstAndLaterAccessCreatesAfresh) {
    const auto first = First::Instance();
    const auto second = Second::Instance();
    SingletonManager::Destroy();
    EXPECT_EQ(journal, (std::vector<std::string>{"First.OnInit", "Second.OnInit", "Second.OnDestroy", "First.OnDestroy"}));
    EXPECT_TRUE(second->firstAliveInDestroy);
    // The local pointer keeps the object alive after the manager has let go of it, so its state
    // can still be read.
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_EQ(SingletonManager::Count(), 0);
    // The teardown flag has to be down again by now, or the next Instance call would be refused as
    // it is for Late.
    EXPECT_FALSE(SingletonManager::IsDestroy());

    const auto again = First::Instance();
    // The old object is still held, so the new one cannot share its address and the comparison is
    // reliable.
    EXPECT_NE(again, first);
    EXPECT_FALSE(again->IsDestroyed());
}

TEST_F(SingletonTest, AbsentSingletonDuringTeardownIsNullWithAWarning) {
    First::Instance();
    const auto second = Second::Instance();
    // Opened after both singletons exist, so the single line counted below comes from the
    // teardown.
    Engine::LogCapture log;
    SingletonManager::Destroy();
    EXPECT_EQ(second->lateSeenInDestroy, nullptr);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, Engine::LogSeverity::Warning);
    EXPECT_EQ(lines[0].text, "<color=cyan>[SingletonManager]</color> Try to create instance Late while destroy");
}

TEST_F(SingletonTest, DirectDestroyForgetsTheInstanceAndTheManagerSkipsItLater) {
    const auto old = First::Instance();
    old->Destroy();
    // The repeated call must do nothing: the journal below holds one First.OnDestroy for this
    // object and one for the fresh one.
    old->Destroy();
    const auto fresh = First::Instance();
    EXPECT_NE(fresh, old);
    // The destroyed object stays in the manager's list beside the fresh one, which makes two. The
    // manager's own Destroy then has to pass over the old entry.
    EXPECT_EQ(SingletonManager::Count(), 2);
    SingletonManager::Destroy();
    EXPECT_EQ(journal, (std::vector<std::string>{"First.OnInit", "First.OnDestroy", "First.OnInit", "First.OnDestroy"}));
}

TEST_F(SingletonTest, AddIgnoresNullAndObjectsThatAreNotLifeCycleObjects) {
    // Can be initialised but has no life-cycle interface, so Add must neither call Init on it nor
    // keep it.
    struct Plain : IInitable {
        bool inited = false;
        bool IsInited() const override { return inited; }
        void Init() override { inited = true; }
    };
    const auto plain = std::make_shared<Plain>();
    SingletonManager::Add(nullptr);
    SingletonManager::Add(plain);
    EXPECT_FALSE(plain->inited);
    EXPECT_EQ(SingletonManager::Count(), 0);
}

TEST_F(SingletonTest, FailingOnInitReachesTheCaller) {
    EXPECT_THROW(Failing::Instance(), std::runtime_error);
}

} // namespace
} // namespace Tech::Vesk::Bootstrap
