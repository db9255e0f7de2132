/*
 * Checks the two steps that come before packets are read: cutting a body into its Base64 part and
 * extra text, and turning the Base64 part into bytes.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "PacketText.h"
#include "lite/data/utils/Base64.h"

namespace Tech::Vesk::Cli {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Utils::Base64;

TEST(PacketText, ReadsOnePaddedTextOrSeveralOneAfterAnother) {
    const Bytes one{1, 2, 3, 4}, two{5}, three{6, 7, 8};
    EXPECT_EQ(DecodePacketText(""), Bytes{});
    EXPECT_EQ(DecodePacketText(Base64::Encode(one)), one);
    EXPECT_EQ(DecodePacketText(Base64::Encode(one) + Base64::Encode(two) + Base64::Encode(three)),
              (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    // Padding may end a group of four and be followed by another group, but a character after "="
    // within the same group is an error.
    EXPECT_THROW(DecodePacketText("AA=A"), std::invalid_argument);
    EXPECT_THROW(DecodePacketText("!!!!"), std::invalid_argument);
}

TEST(PacketText, ABodySplitsAtItsFirstSpace) {
    const PacketBody plain = SplitPacketBody("AAAA");
    EXPECT_EQ(plain.packets, "AAAA");
    EXPECT_FALSE(plain.extra.has_value());
    const PacketBody withExtra = SplitPacketBody("AAAA an extra text");
    EXPECT_EQ(withExtra.packets, "AAAA");
    EXPECT_EQ(withExtra.extra, "an extra text");
    // A trailing space gives an extra text that is present but empty, unlike the missing one
    // above.
    EXPECT_EQ(SplitPacketBody("AAAA ").extra, "");
}

} // namespace
} // namespace Tech::Vesk::Cli
