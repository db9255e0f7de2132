/*
 * Exercises the run-time type registry on a small class family: descriptors are registered with
 * bases, fields and properties, then looked up by type or name and used to create objects and to
 * read or write members. The registrations are namespace-scope statics, so they run before the
 * tests and are shared by them. An ObjectRef pairs an object with its run-time type, and a Member
 * checks that type before it touches the object. Failures such as unknown names, wrong types or
 * bad text come back as null, false or empty values; an exception from a constructor passes
 * through.
 */
#include "lite/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Tech::Vesk::Reflection::Samples {

// Abstract, so its descriptor can have no factory, yet it can still be asked for as a base.
struct IThing {
    virtual ~IThing() = default;
    virtual std::string Kind() const = 0;
};

struct BaseCom : IThing {
    int id = 0;
    std::string Kind() const override { return "base"; }
};

// Not registered below, so its descriptor is made by the first TypeOf call.
struct Spot {
    int x = 0;
};

struct LeafCom : BaseCom {
    bool on = false;
    std::int64_t big = 0;
    float speed = 0;
    double ratio = 0;
    std::string name;
    Spot spot;
    std::string Kind() const override { return "leaf"; }
    int GetLevel() const { return level_; }
    // Multiplies by ten, so a write that went through the setter can be told from one that stored
    // the value directly.
    void SetLevel(int level) { level_ = level * 10; }
    const std::string& GetTitle() const { return title_; }

private:
    int level_ = 1;
    std::string title_ = "untitled";
};

// As the second base of MultiCom it has its own place inside the object, so a pointer to it needs
// adjusting.
struct IExtra {
    virtual ~IExtra() = default;
    int extra = 5;
};

struct MultiCom : LeafCom, IExtra {};

// Has an id field like BaseCom but shares no base with it, so a match by name alone would be
// exposed.
struct Unrelated {
    int id = 0;
};

struct NoDefault {
    explicit NoDefault(int) {}
};

// Default constructible, so it gets a factory, but using that factory throws.
struct FailingCtor {
    FailingCtor() { throw std::runtime_error("cannot build"); }
};

struct Renamed {};

VESK_TYPE(BaseCom, IThing);
// Names LeafCom and IExtra ahead of the lines that add their members; lookups through MultiCom
// must still find those members.
VESK_TYPE(MultiCom, LeafCom, IExtra);
// The id field is declared in BaseCom but registered here, so it belongs to LeafCom's descriptor
// and BaseCom's stays without members. Title has no setter, which makes it read-only.
static const auto leafType = TypeRegistry::Register<LeafCom, BaseCom>()
                                 .Field("id", &LeafCom::id)
                                 .Field("on", &LeafCom::on)
                                 .Field("big", &LeafCom::big)
                                 .Field("speed", &LeafCom::speed)
                                 .Field("ratio", &LeafCom::ratio)
                                 .Field("name", &LeafCom::name)
                                 .Field("spot", &LeafCom::spot)
                                 .Property("Level", &LeafCom::GetLevel, &LeafCom::SetLevel)
                                 .Property("Title", &LeafCom::GetTitle);
static const auto extraType = TypeRegistry::Register<IExtra>().Field("extra", &IExtra::extra);
// The given name replaces the one derived from the C++ type, for lookup as well.
static const auto renamedType = TypeRegistry::Register<Renamed>("Game.Data.Record");

} // namespace Tech::Vesk::Reflection::Samples

namespace Tech::Vesk::Reflection {
namespace {

using namespace Samples;

TEST(TypeRegistry, NamesComeFromTheTypeUnlessGiven) {
    const TypeDescriptor& leaf = TypeOf<LeafCom>();
    EXPECT_EQ(leaf.QualifiedName(), "Tech.Vesk.Reflection.Samples.LeafCom");
    EXPECT_EQ(leaf.ShortName(), "LeafCom");
    // References and const are stripped, so one type has one descriptor and addresses can be
    // compared.
    EXPECT_EQ(&TypeOf<const LeafCom&>(), &leaf);
    EXPECT_EQ(TypeRegistry::Find(typeid(LeafCom)), &leaf);
    EXPECT_EQ(TypeRegistry::FindByName("Tech.Vesk.Reflection.Samples.LeafCom"), &leaf);

    const TypeDescriptor& renamed = TypeOf<Renamed>();
    EXPECT_EQ(renamed.QualifiedName(), "Game.Data.Record");
    EXPECT_EQ(renamed.ShortName(), "Record");
    EXPECT_EQ(TypeRegistry::FindByName("Game.Data.Record"), &renamed);
    // A renamed type can't be found under its C++ name any more.
    EXPECT_EQ(TypeRegistry::FindByName("Tech.Vesk.Reflection.Samples.Renamed"), nullptr);
}

TEST(TypeRegistry, UnknownTypesAndNamesAreNotFound) {
    struct NeverRegistered {};
    // Find only looks and does not register, unlike TypeOf, so an unknown type stays unknown.
    EXPECT_EQ(TypeRegistry::Find(typeid(NeverRegistered)), nullptr);
    EXPECT_EQ(TypeRegistry::FindByName("Tech.Vesk.Nothing"), nullptr);
    // Lookup needs the full dotted name; the short one is not a key.
    EXPECT_EQ(TypeRegistry::FindByName("LeafCom"), nullptr);
}

TEST(TypeRegistry, TypeOfRegistersOnFirstUseWithoutBases) {
    const TypeDescriptor& spot = TypeOf<Spot>();
    EXPECT_EQ(TypeRegistry::Find(typeid(Spot)), &spot);
    // Registration on first use knows nothing of base classes, so a type with bases has to be
    // declared explicitly for IsA and casts to work.
    EXPECT_EQ(spot.Base(), nullptr);
    EXPECT_TRUE(spot.CanCreate());
    EXPECT_EQ(spot.Create<Spot>()->x, 0);
}

TEST(TypeRegistry, BaseChainRunsThroughThePrimaryBases) {
    std::vector<std::string> chain;
    // Base() is the first declared base and is null at the root, which ends the loop. IExtra is
    // missing from this chain and appears only in Bases().
    for (const TypeDescriptor* t = &TypeOf<MultiCom>(); t; t = t->Base()) chain.push_back(t->QualifiedName());
    EXPECT_EQ(chain, (std::vector<std::string>{"Tech.Vesk.Reflection.Samples.MultiCom",
                                               "Tech.Vesk.Reflection.Samples.LeafCom",
                                               "Tech.Vesk.Reflection.Samples.BaseCom",
                                               "Tech.Vesk.Reflection.Samples.IThing"}));
    EXPECT_EQ(TypeOf<MultiCom>().Bases(),
              (std::vector<const TypeDescriptor*>{&TypeOf<LeafCom>(), &TypeOf<IExtra>()}));
}

TEST(TypeRegistry, IsAFollowsEveryDeclaredBase) {
    struct Case {
        const TypeDescriptor& type;
        const TypeDescriptor& other;
        bool want;
    };
    // A type counts as its own kind, and the relation runs upward only: LeafCom is not a MultiCom.
    // The IExtra row passes only if the search covers second bases too, not just the Base() chain.
    const Case cases[] = {
        {TypeOf<MultiCom>(), TypeOf<MultiCom>(), true}, {TypeOf<MultiCom>(), TypeOf<LeafCom>(), true},
        {TypeOf<MultiCom>(), TypeOf<IThing>(), true},   {TypeOf<MultiCom>(), TypeOf<IExtra>(), true},
        {TypeOf<LeafCom>(), TypeOf<IExtra>(), false},   {TypeOf<LeafCom>(), TypeOf<MultiCom>(), false},
        {TypeOf<BaseCom>(), TypeOf<LeafCom>(), false},  {TypeOf<Unrelated>(), TypeOf<IThing>(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type.IsA(c.other), c.want) << c.type.ShortName() << " is a " << c.other.ShortName();
    EXPECT_TRUE(TypeOf<LeafCom>().IsA<IThing>());
}

TEST(TypeRegistry, CreateGivesTheObjectAsTheAskedBase) {
    std::shared_ptr<IThing> thing = TypeOf<LeafCom>().Create<IThing>();
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->Kind(), "leaf");

    const TypeDescriptor& multi = TypeOf<MultiCom>();
    std::shared_ptr<void> obj = multi.CreateObject();
    // The untyped pointer marks the start of the complete MultiCom, so this cast is valid, while
    // casting it straight to IExtra would give a wrong address.
    auto* asMulti = static_cast<MultiCom*>(obj.get());
    // As moves the pointer to the asked base through the registered relation and shares ownership
    // with obj, which is why the use counts below agree.
    std::shared_ptr<IExtra> extra = multi.As<IExtra>(obj);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra.get(), static_cast<IExtra*>(asMulti));
    EXPECT_NE(static_cast<void*>(extra.get()), obj.get()); // the second base sits at an offset
    EXPECT_EQ(extra->extra, 5);
    EXPECT_EQ(extra.use_count(), obj.use_count());
}

TEST(TypeRegistry, CreateRefusesTypesThatAreNotTheAskedBase) {
    EXPECT_EQ(TypeOf<LeafCom>().Create<Unrelated>(), nullptr);
    EXPECT_EQ(TypeOf<LeafCom>().Create<IExtra>(), nullptr);
    EXPECT_EQ(TypeOf<LeafCom>().As<IThing>(nullptr), nullptr);
    // The type can be created, so the null below comes from the base check and not from a missing
    // factory.
    EXPECT_TRUE(TypeOf<Unrelated>().CanCreate());
    EXPECT_EQ(TypeOf<Unrelated>().Create<IThing>(), nullptr);
}

TEST(TypeRegistry, TypesWithoutReachableDefaultConstructorHaveNoFactory) {
    for (const TypeDescriptor* t : {&TypeOf<NoDefault>(), &TypeOf<IThing>()}) {
        EXPECT_FALSE(t->CanCreate()) << t->ShortName();
        EXPECT_EQ(t->CreateObject(), nullptr);
        EXPECT_EQ(t->Create<IThing>(), nullptr);
    }
    // The constructor's own exception reaches the caller and is not turned into a null.
    EXPECT_THROW(TypeOf<FailingCtor>().CreateObject(), std::runtime_error);
}

TEST(TypeRegistry, FieldsReadAndWriteAsText) {
    struct Case {
        const char* field;
        ValueKind kind;
        const char* text;
        const char* shown;
    };
    // Numbers may have spaces around them and a leading plus, neither of which is kept, while a
    // string keeps its spaces. 9000000000 does not fit in 32 bits, and the fractions are exact in
    // binary, so they print as written.
    const Case cases[] = {
        {"id", ValueKind::Int32, " -7 ", "-7"},           {"id", ValueKind::Int32, "+12", "12"},
        {"on", ValueKind::Bool, "true", "True"},          {"big", ValueKind::Int64, "9000000000", "9000000000"},
        {"speed", ValueKind::Float, "1.5", "1.5"},        {"ratio", ValueKind::Double, "-0.25", "-0.25"},
        {"name", ValueKind::String, " as is ", " as is "},
    };
    for (const auto& c : cases) {
        LeafCom leaf;
        auto obj = ObjectRef::Of(leaf);
        const Member* m = TypeOf<LeafCom>().FindField(c.field);
        ASSERT_NE(m, nullptr) << c.field;
        EXPECT_EQ(m->Kind(), c.kind) << c.field;
        EXPECT_TRUE(m->SetText(obj, c.text)) << c.field << "=" << c.text;
        EXPECT_EQ(m->GetText(obj), c.shown) << c.field;
    }
}

TEST(TypeRegistry, TextThatDoesNotParseChangesNothing) {
    struct Case {
        const char* field;
        const char* text;
    };
    // 99999999999 is beyond Int32, "12x" has trailing text, and "1,5" uses a comma. The spot field
    // has no text parser, so any text is refused.
    const Case cases[] = {{"id", "abc"}, {"id", "1.5"}, {"id", ""}, {"id", "99999999999"}, {"on", "yes"},
                          {"speed", "1,5"}, {"big", "12x"}, {"spot", "1"}};
    LeafCom leaf;
    // Starting values are non-zero, so a failed parse that reset the field to zero would be
    // noticed.
    leaf.id = 3;
    leaf.on = true;
    leaf.speed = 2;
    leaf.big = 4;
    auto obj = ObjectRef::Of(leaf);
    for (const auto& c : cases)
        EXPECT_FALSE(TypeOf<LeafCom>().FindField(c.field)->SetText(obj, c.text)) << c.field << "=" << c.text;
    EXPECT_EQ(leaf.id, 3);
    EXPECT_TRUE(leaf.on);
    EXPECT_EQ(leaf.speed, 2.0f);
    EXPECT_EQ(leaf.big, 4);
}

TEST(TypeRegistry, FieldsReadAndWriteTypedValues) {
    LeafCom leaf;
    auto obj = ObjectRef::Of(leaf);
    const Member* id = TypeOf<LeafCom>().FindField("id");
    EXPECT_TRUE(id->Set(obj, std::any(std::int32_t{41})));
    EXPECT_EQ(leaf.id, 41);
    EXPECT_EQ(std::any_cast<std::int32_t>(id->Get(obj)), 41);
    // A double is not converted to int even though 41.0 would fit; the caller must pass the
    // field's own type.
    EXPECT_FALSE(id->Set(obj, std::any(41.0))); // exact value types only
    EXPECT_EQ(leaf.id, 41);
    // An empty any is accepted and clears the field, unlike empty text, which is refused for a
    // number.
    EXPECT_TRUE(id->Set(obj, std::any()));      // none: the zero value
    EXPECT_EQ(leaf.id, 0);

    const Member* spot = TypeOf<LeafCom>().FindField("spot");
    EXPECT_EQ(spot->Kind(), ValueKind::Other);
    EXPECT_EQ(spot->ValueType(), typeid(Spot));
    EXPECT_TRUE(spot->Set(obj, std::any(Spot{9})));
    EXPECT_EQ(leaf.spot.x, 9);
    // A value with no text form shows its type name, so GetText can't be fed back through SetText
    // here.
    EXPECT_EQ(spot->GetText(obj), "Tech.Vesk.Reflection.Samples.Spot");
}

TEST(TypeRegistry, PropertiesGoThroughTheirAccessors) {
    LeafCom leaf;
    auto obj = ObjectRef::Of(leaf);
    const Member* level = TypeOf<LeafCom>().FindProperty("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->IsProperty());
    EXPECT_TRUE(level->CanWrite());
    EXPECT_EQ(level->Kind(), ValueKind::Int32);
    EXPECT_TRUE(level->SetText(obj, "4"));
    // The text "4" becomes the int 4, and SetLevel stores 40.
    EXPECT_EQ(leaf.GetLevel(), 40); // the setter ran
    EXPECT_TRUE(level->Set(obj, std::any(2)));
    EXPECT_EQ(std::any_cast<int>(level->Get(obj)), 20);

    const Member* title = TypeOf<LeafCom>().FindProperty("Title");
    ASSERT_NE(title, nullptr);
    // Without a setter both ways of writing return false and leave the title as it was.
    EXPECT_FALSE(title->CanWrite());
    EXPECT_EQ(title->Kind(), ValueKind::String);
    EXPECT_FALSE(title->SetText(obj, "new"));
    EXPECT_FALSE(title->Set(obj, std::any(std::string("new"))));
    EXPECT_EQ(title->GetText(obj), "untitled");
}

// Fields and properties are looked up separately and with exact case, so a caller must know which
// sort a name is.
TEST(TypeRegistry, FieldsAndPropertiesAreFoundOnlyByTheirExactNameAndSort) {
    const TypeDescriptor& leaf = TypeOf<LeafCom>();
    EXPECT_EQ(leaf.FindField("Level"), nullptr);
    EXPECT_EQ(leaf.FindProperty("id"), nullptr);
    EXPECT_EQ(leaf.FindField("ID"), nullptr);
    EXPECT_EQ(leaf.FindField("missing"), nullptr);
    EXPECT_EQ(leaf.FindProperty("level"), nullptr);
    // Seven fields and two properties, counting id, which is inherited in C++ but registered on
    // LeafCom.
    EXPECT_EQ(leaf.Members().size(), 9u);
    EXPECT_TRUE(TypeOf<BaseCom>().Members().empty());
}

TEST(TypeRegistry, ObjectsSeenThroughABaseUseTheirRunTimeType) {
    auto multi = std::make_shared<MultiCom>();
    IExtra* asExtra = multi.get();
    std::shared_ptr<IThing> asThing = multi;
    // The references point at different places inside one object, and both must resolve to the
    // MultiCom type and its starting address.
    for (ObjectRef obj : {ObjectRef::Of(*asExtra), ObjectRef::Of(asThing)}) {
        EXPECT_EQ(obj.Type(), &TypeOf<MultiCom>());
        EXPECT_EQ(obj.Ptr(), static_cast<void*>(multi.get()));
    }
    auto obj = ObjectRef::Of(*asExtra);
    const TypeDescriptor& type = *obj.Type();
    // MultiCom registers no members itself. The lookup goes through its bases, and the write
    // converts the object to the base that owns the member.
    EXPECT_TRUE(type.FindField("id")->SetText(obj, "8"));       // through LeafCom
    EXPECT_TRUE(type.FindField("extra")->SetText(obj, "6"));    // through IExtra, at its offset
    EXPECT_TRUE(type.FindProperty("Level")->SetText(obj, "3"));
    EXPECT_EQ(multi->id, 8);
    EXPECT_EQ(multi->extra, 6);
    EXPECT_EQ(multi->GetLevel(), 30);
    // An empty pointer has no object to ask, so there is no type either, not even the static one.
    EXPECT_EQ(ObjectRef::Of(std::shared_ptr<IThing>()).Type(), nullptr);
}

TEST(TypeRegistry, MembersRefuseObjectsOfOtherTypes) {
    Unrelated other;
    auto obj = ObjectRef::Of(other);
    const Member* id = TypeOf<LeafCom>().FindField("id");
    // Both structs have an int called id, but the member belongs to LeafCom. Without the type
    // check this would write at LeafCom's offset into a smaller object.
    EXPECT_FALSE(id->SetText(obj, "1"));
    EXPECT_FALSE(id->Get(obj).has_value());
    EXPECT_EQ(id->GetText(obj), "");
    // A default ObjectRef refers to nothing and is refused in the same way.
    EXPECT_FALSE(id->Set(ObjectRef(), std::any(1)));
    EXPECT_EQ(other.id, 0);
}

} // namespace
} // namespace Tech::Vesk::Reflection
