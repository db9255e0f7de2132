/*
 * Exercises a delegate that pairs a target with an operation, and pins down what a call does, when
 * two delegates are equal and who keeps the target alive. A raw-pointer binding leaves ownership
 * with the caller, a shared_ptr binding owns its target, and a weak one watches it and turns calls
 * into no-ops once it is gone. Counter and the free functions record their calls, so a test can
 * see what ran. The later tests cover Weakened, which derives a weak form from an existing
 * delegate or throws with advice when there is nothing to watch.
 */
#include "lite/core/Delegate.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Tech::Vesk {
namespace {

struct Counter {
    int hits = 0;
    int last = 0;
    void Add(int v) { ++hits; last = v; }
    // Same signature as Add, so only the operation can tell the two bindings apart on one target.
    void Other(int v) { ++hits; last = -v; }
    int Get() const { return last; }
    // TargetText returns this text, which gives Counter#0 before the first hit.
    std::string ToString() const { return "Counter#" + std::to_string(hits); }
};

// Without a ToString, its delegate's TargetText falls back to the full type name.
struct Plain {
    void Add(int) {}
};

// Shared by both free functions and kept between tests, so reset it before checking a sum.
int g_free = 0;
void FreeA(int v) { g_free += v; }
// Same body as FreeA: identical code folding must not make them equal.
void FreeB(int v) { g_free += v; }

using D = Delegate<void(int)>;

TEST(Delegate, EmptyDelegateIsNoneAndThrowsWhenCalled) {
    D d;
    EXPECT_FALSE(d);
    EXPECT_TRUE(d == nullptr);
    EXPECT_FALSE(d.IsAlive());
    EXPECT_THROW(d(1), std::bad_function_call);
    EXPECT_EQ(D(nullptr), D());
    // A null function pointer has to yield an empty delegate, otherwise the bool test would
    // promise a call that cannot be made.
    EXPECT_FALSE(D(static_cast<void (*)(int)>(nullptr)));
}

TEST(Delegate, MemberBindingCallsTheTarget) {
    Counter c;
    auto d = D::Bind<&Counter::Add>(&c);
    d(7);
    EXPECT_EQ(c.hits, 1);
    EXPECT_EQ(c.last, 7);
    EXPECT_EQ(d.Target(), &c);
}

TEST(Delegate, IdentityIsTheTargetAndOperationPair) {
    Counter a, b;
    // Both sides are built separately, so equality comes from the pair they hold and not from
    // being copies of each other.
    EXPECT_EQ(D::Bind<&Counter::Add>(&a), D::Bind<&Counter::Add>(&a));
    EXPECT_FALSE(D::Bind<&Counter::Add>(&a) == D::Bind<&Counter::Add>(&b));
    EXPECT_FALSE(D::Bind<&Counter::Add>(&a) == D::Bind<&Counter::Other>(&a));
    EXPECT_EQ(D::Bind<&FreeA>(), D::Bind<&FreeA>());
    EXPECT_FALSE(D::Bind<&FreeA>() == D::Bind<&FreeB>());
}

TEST(Delegate, AFunctionPointerEqualsTheBindingOfTheSameFunction) {
    EXPECT_EQ(D(&FreeA), D::Bind<&FreeA>());
    EXPECT_EQ(D::Bind<&FreeA>(), D(&FreeA));
    EXPECT_FALSE(D(&FreeB) == D::Bind<&FreeA>());
    g_free = 0;
    const D fromPointer(&FreeA);
    const D bound = D::Bind<&FreeA>();
    fromPointer(2);
    bound(3);
    // Both forms reach the same function: 2 from the pointer and 3 from the binding make 5.
    EXPECT_EQ(g_free, 5);
}

// Six words: call, target, operation and one reference (a variant of a
// strong or a weak count), whatever the binding.
static_assert(sizeof(D) == 6 * sizeof(void*));

TEST(Delegate, FunctionsWithIdenticalCodeStayDistinct) {
    // The test suite is built optimised, where GCC folds identical functions.
    EXPECT_FALSE(D::Bind<&FreeA>() == D::Bind<&FreeB>());
    EXPECT_FALSE(D(&FreeA) == D(&FreeB));
    // The two Add members share a name and signature but belong to different classes and targets,
    // so the delegates must differ.
    Plain p;
    Counter c;
    EXPECT_FALSE(D::Bind<&Plain::Add>(&p) == D::Bind<&Counter::Add>(&c));
}

TEST(Delegate, LambdaHasAnIdentityOfItsOwnSharedByCopies) {
    int sum = 0;
    auto body = [&sum](int v) { sum += v; };
    // Each conversion from a lambda creates a new identity, so a and b differ although they come
    // from the same body. Only copying a delegate carries the identity on, which means a lambda
    // listener can be found again only through a kept copy.
    D a = body;
    D b = body;
    D copyOfA = a;
    EXPECT_EQ(a, copyOfA);
    EXPECT_FALSE(a == b);
    a(2);
    copyOfA(3);
    // Copies write through the same captured reference: 2 from a and 3 from its copy.
    EXPECT_EQ(sum, 5);
}

TEST(Delegate, StrongBindingKeepsTheTargetAlive) {
    auto c = std::make_shared<Counter>();
    std::weak_ptr<Counter> watch = c;
    auto d = D::Bind<&Counter::Add>(c);
    // Drops the test's own reference, leaving the delegate as the only owner.
    c.reset();
    ASSERT_FALSE(watch.expired());
    d(4);
    EXPECT_EQ(watch.lock()->last, 4);
}

TEST(Delegate, WeakBindingNeverKeepsTheTargetAlive) {
    auto c = std::make_shared<Counter>();
    auto d = D::BindWeak<&Counter::Add>(c);
    EXPECT_TRUE(d.IsWeak());
    EXPECT_TRUE(d.IsAlive());
    d(1);
    EXPECT_EQ(c->hits, 1);
    std::weak_ptr<Counter> watch = c;
    // This was the sole strong reference; if the weak binding held one too, watch would not
    // expire.
    c.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(d.IsAlive());
    // A void call on a dead target returns quietly instead of throwing bad_function_call, which is
    // reserved for an empty delegate.
    EXPECT_NO_THROW(d(2));
    EXPECT_EQ(d.TargetText(), "");
}

TEST(Delegate, WeakAndStrongFormsOfOnePairAreEqual) {
    auto c = std::make_shared<Counter>();
    // Ownership is not part of the identity, so a listener bound weakly can be matched by a strong
    // binding of the same pair.
    EXPECT_EQ(D::BindWeak<&Counter::Add>(c), D::Bind<&Counter::Add>(c));
}

TEST(Delegate, WeakCallOfDeadTargetReturnsValueInitialisedResult) {
    auto c = std::make_shared<Counter>();
    // A non-zero value, so the 0 returned after the target dies cannot be mistaken for a late read
    // of the member.
    c->last = 9;
    auto d = Delegate<int()>::BindWeak<&Counter::Get>(c);
    EXPECT_EQ(d(), 9);
    c.reset();
    EXPECT_EQ(d(), 0);
}

TEST(Delegate, NullTargetIsRefused) {
    Counter* none = nullptr;
    EXPECT_THROW(D::Bind<&Counter::Add>(none), std::invalid_argument);
    // Refused at binding time, so a delegate with a missing target never comes into being and the
    // error appears where the mistake was made.
    EXPECT_THROW(D::BindWeak<&Counter::Add>(std::shared_ptr<Counter>()), std::invalid_argument);
}

TEST(Delegate, TextFormsNameTargetAndOperation) {
    Counter c;
    auto d = D::Bind<&Counter::Add>(&c);
    EXPECT_EQ(d.TargetText(), "Counter#0");
    EXPECT_EQ(d.OperationText(), "void Add(int)");
    EXPECT_EQ(D::Bind<&FreeA>().TargetText(), "");
    EXPECT_EQ(D::Bind<&FreeA>().OperationText(), "void FreeA(int)");
    // The const of Get is left out of the text.
    EXPECT_EQ(Delegate<int()>::Bind<&Counter::Get>(&c).OperationText(), "int Get()");
    Plain p;
    EXPECT_EQ(D::Bind<&Plain::Add>(&p).TargetText(), "Tech.Vesk.(anonymous namespace).Plain");
    // Parameter types are simplified: const std::string& shows as string. A lambda has no name of
    // its own, so it shows as Invoke.
    EXPECT_EQ(Delegate<void(const std::string&, float)>([](const std::string&, float) {}).OperationText(),
              "void Invoke(string, float)");
}

} // namespace
} // namespace Tech::Vesk

namespace Tech::Vesk {
namespace {

// Can hand out a weak reference to itself, which lets Weakened start from a raw pointer as long as
// a shared_ptr owns the object.
struct Shared : std::enable_shared_from_this<Shared> {
    int hits = 0;
    void Hit(int) { ++hits; }
};

TEST(DelegateWeakened, KeepsIdentityAndWatchesTheTarget) {
    auto strongTarget = std::make_shared<Counter>();
    auto strong = D::Bind<&Counter::Add>(strongTarget);
    auto weak = strong.Weakened();
    EXPECT_TRUE(weak.IsWeak());
    EXPECT_EQ(weak, strong);
    EXPECT_TRUE(weak.HasTarget());
    weak(1);
    EXPECT_EQ(strongTarget->hits, 1);
    std::weak_ptr<Counter> watch = strongTarget;
    strongTarget.reset();
    // The strong delegate is the second owner besides strongTarget; both must go before the target
    // can die.
    strong = D();
    EXPECT_TRUE(watch.expired()) << "the weak form holds nothing";
    EXPECT_FALSE(weak.IsAlive());
}

TEST(DelegateWeakened, RawTargetsAreWatchedThroughTheirOwnWeakSelf) {
    auto owner = std::make_shared<Shared>();
    // The binding gets only a raw pointer, so liveness can come from nowhere but the weak self
    // reference that make_shared set up.
    auto weak = D::Bind<&Shared::Hit>(owner.get()).Weakened();
    EXPECT_TRUE(weak.IsAlive());
    weak(1);
    EXPECT_EQ(owner->hits, 1);
    owner.reset();
    EXPECT_FALSE(weak.IsAlive());
}

// Delegates that have nothing to watch: asking for their weak form is a
// programming error, refused with a text that names the fix.
struct Unwatchable {
    // Becomes the test name suffix, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* label;
    // A factory, so the delegate is built inside the running test and not while the parameters are
    // registered.
    std::function<D()> make;
    // A fragment the exception text must contain; the start of the text is checked separately.
    const char* fix;
};
// GoogleTest finds this by argument-dependent lookup and prints the label instead of the raw bytes
// of the row.
void PrintTo(const Unwatchable& row, std::ostream* os) { *os << row.label; }

class DelegateUnwatchable : public ::testing::TestWithParam<Unwatchable> {};

TEST_P(DelegateUnwatchable, WeakenedThrowsNamingTheFix) {
    D delegate = GetParam().make();
    try {
        (void)delegate.Weakened();
        // Reached only if Weakened returned normally; without it a missing exception would pass
        // unnoticed.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        const std::string text = e.what();
        EXPECT_TRUE(text.starts_with("Cannot register '" + delegate.OperationText() + "' weakly: ")) << text;
        EXPECT_NE(text.find(GetParam().fix), std::string::npos) << text;
    }
}

// Globals, because the factories capture nothing and the raw bindings need targets that outlive
// them.
Counter g_plain;
Shared g_unowned;  // derives from enable_shared_from_this, but no shared_ptr owns it

INSTANTIATE_TEST_SUITE_P(
    Kinds, DelegateUnwatchable,
    ::testing::Values(
        Unwatchable{"PlainTarget", [] { return D::Bind<&Counter::Add>(&g_plain); }, "Bind a target owned by a std::shared_ptr"},
        Unwatchable{"UnownedSharedTarget", [] { return D::Bind<&Shared::Hit>(&g_unowned); },
                    "Bind a target owned by a std::shared_ptr"},
        Unwatchable{"FreeFunction", [] { return D::Bind<&FreeA>(); }, "Register it strongly"},
        Unwatchable{"FunctionPointer", [] { return D(&FreeA); }, "Register it strongly"},
        Unwatchable{"Lambda", [] { return D([](int) {}); }, "Register it strongly"}),
    [](const auto& row) { return std::string(row.param.label); });

TEST(DelegateWeakened, AnEmptyOrWeakDelegateIsItsOwnWeakForm) {
    EXPECT_FALSE(D().Weakened());
    auto target = std::make_shared<Counter>();
    auto weak = D::BindWeak<&Counter::Add>(target);
    // Weakened must not treat a dead target as an error here: the delegate was already weak, so it
    // comes back unchanged.
    target.reset();
    EXPECT_FALSE(weak.Weakened().IsAlive()) << "a weak delegate whose target is gone stays as it is";
    EXPECT_TRUE(weak.Weakened().IsWeak());
}

} // namespace
} // namespace Tech::Vesk
