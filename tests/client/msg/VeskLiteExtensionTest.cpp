/*
 * Checks that the four vector getters return a stored value only when its type matches exactly,
 * and otherwise give a zero vector. Each row of the table stores at most one value under "pos" in
 * a "Touch" message, reads it through one getter and compares both the text of the result and the
 * errors logged on the way. A wrong type or a missing key logs one error; a stored null logs none.
 */
#include "client/msg/VeskLiteExtension.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/LogCapture.h"

namespace Tech::Vesk::Msg {
namespace {

using Logger::VeskLogType;
using Testing::LogCapture;

struct VectorRead {
    const char* label;
    // A present but empty MsgValue is a different case from none: the key exists and holds null.
    std::optional<MsgValue> stored;  // none: key missing
    std::function<std::string(const MsgData&)> read;
    std::string expected;
    std::vector<std::string> errors;
};
// GoogleTest finds this by argument-dependent lookup and shows the label when a row fails.
void PrintTo(const VectorRead& row, std::ostream* os) { *os << row.label; }


class VeskLiteExtensionRead : public ::testing::TestWithParam<VectorRead> {};

TEST_P(VeskLiteExtensionRead, ReadsOnlyItsOwnVectorType) {
    const VectorRead& row = GetParam();
    LogCapture log;
    MsgData msg("Touch");
    if (row.stored) msg.SetData("pos", *row.stored);
    EXPECT_EQ(row.read(msg), row.expected);
    EXPECT_EQ(log.messages(VeskLogType::Error), row.errors);
    // Counting the lines of all levels also catches a getter that logs something other than an
    // error.
    EXPECT_EQ(log.Count(), static_cast<int>(row.errors.size()));
}

// Wrapping the vector in a MsgValue gives the four getters one string result, so they fit the same
// `read` field.
auto v3 = [](const MsgData& m) { return MsgValue(VeskLiteExtension::GetVector3(m, "pos")).ToString(); };
auto v2 = [](const MsgData& m) { return MsgValue(VeskLiteExtension::GetVector2(m, "pos")).ToString(); };
auto v2i = [](const MsgData& m) { return MsgValue(VeskLiteExtension::GetVector2Int(m, "pos")).ToString(); };
auto v3i = [](const MsgData& m) { return MsgValue(VeskLiteExtension::GetVector3Int(m, "pos")).ToString(); };

std::string wrongType(const std::string& wanted, const std::string& real) {
    return "Property \"pos\" in Touch messgae not a " + wanted + ", real type : " + real;
}

INSTANTIATE_TEST_SUITE_P(
    Table, VeskLiteExtensionRead,
    ::testing::Values(
        VectorRead{"Vector3", MsgValue(Vector3(1, 2.5f, -3)), v3, "(1, 2.5, -3)", {}},
        VectorRead{"Vector2", MsgValue(Vector2(0.5f, 4)), v2, "(0.5, 4)", {}},
        VectorRead{"Vector2Int", MsgValue(Vector2Int(7, -8)), v2i, "(7, -8)", {}},
        VectorRead{"Vector3Int", MsgValue(Vector3Int(1, 2, 3)), v3i, "(1, 2, 3)", {}},
        VectorRead{"Vector2AsVector3", MsgValue(Vector2(1, 2)), v3, "(0, 0, 0)", {wrongType("Vector3", "Vector2")}},
        VectorRead{"Vector3AsVector2", MsgValue(Vector3(1, 2, 3)), v2, "(0, 0)", {wrongType("Vector2", "Vector3")}},
        VectorRead{"Vector2AsVector2Int", MsgValue(Vector2(1, 2)), v2i, "(0, 0)",
                   {wrongType("Vector2Int", "Vector2")}},
        VectorRead{"Vector3AsVector3Int", MsgValue(Vector3(1, 2, 3)), v3i, "(0, 0, 0)",
                   {wrongType("Vector3Int", "Vector3")}},
        VectorRead{"IntAsVector3", MsgValue(3), v3, "(0, 0, 0)", {wrongType("Vector3", "Int32")}},
        VectorRead{"NullAsVector3", MsgValue(), v3, "(0, 0, 0)", {}},
        VectorRead{"MissingAsVector2", std::nullopt, v2, "(0, 0)", {"MsgData(Touch).pos not found"}}),
    [](const auto& row) { return std::string(row.param.label); });

} // namespace
} // namespace Tech::Vesk::Msg
