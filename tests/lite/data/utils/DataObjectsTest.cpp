/*
 * Checks which Modify overload a call through IDataHandler reaches, depending on the type of the
 * value. A recording implementation notes the property and the kind of value received, and the
 * test compares the notes in call order.
 */
#include "lite/data/utils/DataObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tech::Vesk::Data {
namespace {

// Records which overload of Modify each call reached.
class RecordingHandler : public IDataHandler {
public:
    std::vector<std::string> calls;
    void Create(const std::string& c, const std::string& id) override { calls.push_back("create " + c + "/" + id); }
    void Remove(const std::string& c, const std::string& id) override { calls.push_back("remove " + c + "/" + id); }
    void Modify(const std::string&, const std::string&, const std::string& p, std::int32_t) override { add(p, "int"); }
    void Modify(const std::string&, const std::string&, const std::string& p, std::int64_t) override { add(p, "long"); }
    void Modify(const std::string&, const std::string&, const std::string& p, float) override { add(p, "float"); }
    void Modify(const std::string&, const std::string&, const std::string& p, double) override { add(p, "double"); }
    // The text itself is recorded as well, which proves that it arrives intact.
    void Modify(const std::string&, const std::string&, const std::string& p, const std::string& v) override {
        add(p, "string " + v);
    }
    void Modify(const std::string&, const std::string&, const std::string& p, bool) override { add(p, "bool"); }
    void Modify(const std::string&, const std::string&, const std::string& p, std::uint8_t) override { add(p, "byte"); }

private:
    void add(const std::string& prop, const std::string& kind) { calls.push_back(prop + ": " + kind); }
};

TEST(DataObjects, ATextLiteralReachesTheStringOverload) {
    RecordingHandler handler;
    // Calls go through the interface, because the Modify overrides in RecordingHandler hide
    // overloads declared only in the base. Called directly on the handler, a text literal would
    // become a bool, since C++ prefers the built-in pointer-to-bool conversion over constructing a
    // std::string.
    IDataHandler& h = handler;
    h.Modify("Hero", "1", "name", "Ann");
    h.Modify("Hero", "1", "alive", true);
    h.Modify("Hero", "1", "hp", 3);
    // The braces fix the type; a bare 3 is an int and would reach the 32-bit overload, as in the
    // line above.
    h.Modify("Hero", "1", "xp", std::int64_t{3});
    h.Modify("Hero", "1", "lvl", std::uint8_t{3});
    EXPECT_EQ(handler.calls,
              (std::vector<std::string>{"name: string Ann", "alive: bool", "hp: int", "xp: long", "lvl: byte"}));
}

} // namespace
} // namespace Tech::Vesk::Data
