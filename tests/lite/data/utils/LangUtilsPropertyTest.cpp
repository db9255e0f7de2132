/*
 * Checks that LangUtils gets and sets properties by name through the type registry, with the
 * values carried in std::any. Two sample classes are registered during static initialisation, and
 * the tests then work on shared pointers to them and compare the objects and the captured log. In
 * the cases tested, a failed lookup or assignment shows up as a log entry, and a failed get also
 * as an empty std::any, so the log checks matter as much as the values.
 */
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>

#include "common/LogCapture.h"
#include "lite/core/TypeRegistry.h"
#include "lite/data/utils/LangUtils.h"

namespace Tech::Vesk::Utils::PropertySamples {

struct Hero {
    // A virtual function makes the class polymorphic, which lets a Boss be recognised at run time
    // behind a pointer to Hero.
    virtual ~Hero() = default;
    int GetLevel() const { return level; }
    void SetLevel(int value) { level = value; }
    std::string GetName() const { return name; }
    void SetName(const std::string& value) { name = value; }
    int GetPower() const { return level * 10; }

    int level = 1;
    std::string name = "nobody";
    int hidden = 3; // a field, not a property
};

struct Boss : Hero {
    double GetRage() const { return rage; }
    // Takes its argument by const reference, unlike SetLevel, so both forms of setter pass through
    // registration.
    void SetRage(const double& value) { rage = value; }
    double rage = 0;
};

// Initialising these constants performs the registration before main() starts the tests. Within
// one source file this runs from top to bottom, so Hero is registered before Boss names it as its
// base.
[[maybe_unused]] const auto heroType = Reflection::TypeRegistry::Register<Hero>()
                                           .Property("Level", &Hero::GetLevel, &Hero::SetLevel)
                                           .Property("Name", &Hero::GetName, &Hero::SetName)
                                           .Property("Power", &Hero::GetPower)
                                           .Field("hidden", &Hero::hidden);
[[maybe_unused]] const auto bossType =
    Reflection::TypeRegistry::Register<Boss, Hero>().Property("Rage", &Boss::GetRage, &Boss::SetRage);

} // namespace Tech::Vesk::Utils::PropertySamples

namespace Tech::Vesk::Utils {
namespace {

using Logger::VeskLogType;
using PropertySamples::Boss;
using PropertySamples::Hero;
using Testing::LogCapture;

TEST(LangUtilsProperty, SetsAndGetsRegisteredPropertiesByName) {
    LogCapture log;
    auto hero = std::make_shared<Hero>();
    LangUtils::setProperty(hero, "Level", std::any(7));
    LangUtils::setProperty(hero, "Name", std::any(std::string("Ann")));
    EXPECT_EQ(hero->level, 7);
    EXPECT_EQ(hero->name, "Ann");
    // Power is computed from the level set above: 7 * 10 = 70.
    EXPECT_EQ(std::any_cast<int>(LangUtils::getProperty(hero, "Power")), 70);
    EXPECT_EQ(std::any_cast<std::string>(LangUtils::getProperty(hero, "Name")), "Ann");
    EXPECT_EQ(log.Count(), 0);
}

TEST(LangUtilsProperty, LooksUpTheObjectsActualType) {
    LogCapture log;
    std::shared_ptr<Hero> asHero = std::make_shared<Boss>();
    // The pointer is declared for Hero, which has no Rage, so this works only when the lookup
    // starts from the object's real type.
    LangUtils::setProperty(asHero, "Rage", std::any(2.5));
    LangUtils::setProperty(asHero, "Level", std::any(4)); // inherited
    EXPECT_EQ(std::any_cast<double>(LangUtils::getProperty(asHero, "Rage")), 2.5);
    EXPECT_EQ(asHero->level, 4);
    EXPECT_EQ(log.Count(), 0);
}

TEST(LangUtilsProperty, AMissingPropertyIsLoggedWithTheTypeName) {
    LogCapture log;
    std::shared_ptr<Hero> boss = std::make_shared<Boss>();
    LangUtils::setProperty(boss, "Mana", std::any(1));
    EXPECT_FALSE(LangUtils::getProperty(boss, "hidden").has_value()); // fields are not properties
    EXPECT_EQ(log.messages(VeskLogType::Info),
              (std::vector<std::string>{
                  "Cannot find property : Mana with Tech.Vesk.Utils.PropertySamples.Boss",
                  "Cannot find property : hidden with Tech.Vesk.Utils.PropertySamples.Boss"}));
    // Counts entries of every level, so a missing property causes the two Info lines and no error
    // besides.
    EXPECT_EQ(log.Count(), 2);
}

TEST(LangUtilsProperty, ANullObjectIsLogged) {
    LogCapture log;
    LangUtils::setProperty(std::shared_ptr<Hero>(), "Level", std::any(1));
    // A default ObjectRef refers to no object and gets the same message as the null shared
    // pointer.
    EXPECT_FALSE(LangUtils::getProperty(Reflection::ObjectRef(), "Level").has_value());
    EXPECT_EQ(log.messages(VeskLogType::Error), (std::vector<std::string>{"Object is null", "Object is null"}));
}

TEST(LangUtilsProperty, AValueOfAnotherTypeOrAReadOnlyPropertyIsLoggedAndNothingChanges) {
    LogCapture log;
    auto hero = std::make_shared<Hero>();
    // The text "9" is not converted to a number: the type in the std::any has to fit the property,
    // so the level stays 1.
    LangUtils::setProperty(hero, "Level", std::any(std::string("9")));
    // Power was registered without a setter, and this is logged with the same message as a value
    // of the wrong type.
    LangUtils::setProperty(hero, "Power", std::any(5));
    EXPECT_EQ(hero->level, 1);
    EXPECT_EQ(log.messages(VeskLogType::Error),
              (std::vector<std::string>{"Cannot set property : Level with Tech.Vesk.Utils.PropertySamples.Hero",
                                        "Cannot set property : Power with Tech.Vesk.Utils.PropertySamples.Hero"}));
}

} // namespace
} // namespace Tech::Vesk::Utils
