/*
 * Pins down text encoding with an optional key and the conversion of C++ values into JSON nodes.
 * Encoding turns text into UTF-8 bytes, combines them with the key from a chosen start and writes
 * Base64; decoding goes back with the same key and start. Failures yield an empty optional and a
 * log record instead of an exception. The JSON half checks that the static type of a value, not
 * its size or meaning, decides what kind of node it becomes.
 */
#include "client/client_utils/KeyUtils.h"

#include <gtest/gtest.h>

#include <vector>

#include "client/client_utils/JsonUtils.h"
#include "common/LogCapture.h"
#include "engine/Vectors.h"

namespace Tech::Vesk::Client::Utils {
namespace {

using Logger::VeskLogType;

TEST(KeyUtilsTest, WithoutAKeyItIsPlainBase64OfTheUtf8Text) {
    // The "ë" takes two bytes in UTF-8, so the text has four: one full group of three and a single
    // byte, which is why the result ends in "==".
    EXPECT_EQ(KeyUtils::EncodeBase64("Zoë"), "Wm/Dqw==");
    EXPECT_EQ(KeyUtils::DecodeBase64("Wm/Dqw=="), "Zoë");
    EXPECT_EQ(KeyUtils::EncodeBase64(""), "");
    EXPECT_EQ(KeyUtils::DecodeBase64(""), "");
}

TEST(KeyUtilsTest, TheKeyMixesEveryByteFromItsStart) {
    const std::vector<uint8_t> key{0x01, 0x02};
    // 'A' ^ key[1] = 'C', 'B' ^ key[0] = 'C'.
    EXPECT_EQ(KeyUtils::EncodeBase64("AB", key, 1), "Q0M=");
    // Start 3 on a key of two bytes is 3 % 2 = 1, so the result equals that of the line before.
    EXPECT_EQ(KeyUtils::EncodeBase64("AB", key, 3), "Q0M=") << "the start wraps round the key";
    EXPECT_EQ(KeyUtils::DecodeBase64("Q0M=", key, 1), "AB");

    const std::vector<uint8_t> longKey{0x5A, 0xFF, 0x00, 0x81, 0x33};
    // The texts run from shorter to longer than the key and include multi-byte and control
    // characters. Start 17 wraps to 17 % 5 = 2 on this key.
    for (const char* text : {"a", "hello, world", "Ünïcödé 🎲 text", "\x01\x02"})
        for (int start : {0, 2, 4, 17}) {
            const auto encoded = KeyUtils::EncodeBase64(text, longKey, start);
            // Dereferencing an empty optional is undefined, so success has to be asserted first.
            ASSERT_TRUE(encoded);
            EXPECT_EQ(KeyUtils::DecodeBase64(*encoded, longKey, start), text) << text << " from " << start;
        }
}

TEST(KeyUtilsTest, FailuresGiveNoneAndAnErrorThatNeverShowsTheText) {
    Testing::LogCapture log;
    const std::vector<uint8_t> none;
    EXPECT_EQ(KeyUtils::EncodeBase64("secret", none, 0), std::nullopt);
    // The encoder's message gives only the length of its plain text, so a log can't reveal it. The
    // decoder's message below quotes its still encoded input.
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "EncodeBase64() Error: (6 bytes of text, not shown)"));
    EXPECT_FALSE(log.ContainsPart(VeskLogType::Error, "secret"));
    // Only starts beyond the end wrap round; a negative one is an error.
    EXPECT_EQ(KeyUtils::EncodeBase64("secret", std::vector<uint8_t>{1}, -1), std::nullopt) << "a start outside the key";

    EXPECT_EQ(KeyUtils::DecodeBase64("Q0M=", none, 0), std::nullopt);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "DecodeBase64() Error: Q0M="));
    EXPECT_EQ(KeyUtils::DecodeBase64("not base64!"), std::nullopt);
    EXPECT_TRUE(log.Contains(VeskLogType::Error, "DecodeBase64() Error: not base64!"));
    // Two failed encodings and two failed decodings make 4. The cases further down come after the
    // count and are expected to succeed.
    EXPECT_EQ(log.Count(VeskLogType::Error), 4);
    for (const auto& record : log.records()) EXPECT_TRUE(record.exception) << "with the exception";

    EXPECT_EQ(KeyUtils::EncodeBase64("", none, 0), "") << "an empty text needs no key";
    // "/w==" is the single byte 0xFF, which cannot occur in UTF-8; the replacement character
    // U+FFFD is EF BF BD in bytes. Decoding still succeeds.
    EXPECT_EQ(KeyUtils::DecodeBase64("/w=="), "\xEF\xBF\xBD") << "bytes that are not UTF-8 read as U+FFFD";
}

// Stands for a type the JSON conversion has no case for; its text form comes from ToString().
struct Named {
    std::string ToString() const { return "named thing"; }
};

TEST(JsonUtilsTest, ValuesBecomeNodesByTheirExactType) {
    EXPECT_TRUE(JsonUtils::ToNode(int32_t{-5}).is_number_integer());
    EXPECT_EQ(JsonUtils::ToNode(int32_t{-5}), -5);
    EXPECT_EQ(JsonUtils::ToNode(int64_t{1} << 40), int64_t{1} << 40);
    // Where int64_t is long, long long is a separate type of the same width, so it needs a check
    // of its own.
    EXPECT_EQ(JsonUtils::ToNode(static_cast<long long>(7)), 7);
    EXPECT_EQ(JsonUtils::ToNode(uint8_t{200}), 200);
    EXPECT_TRUE(JsonUtils::ToNode(0.5f).is_number_float());
    EXPECT_EQ(JsonUtils::ToNode(0.5f), 0.5);
    EXPECT_EQ(JsonUtils::ToNode(2.25), 2.25);
    EXPECT_EQ(JsonUtils::ToNode(true), true);
    EXPECT_EQ(JsonUtils::ToNode(std::string("text")), "text");
    EXPECT_EQ(JsonUtils::ToNode("literal"), "literal");
    EXPECT_EQ(JsonUtils::ToNode(std::vector<int32_t>{1, 2, 3}), nlohmann::json({1, 2, 3}));
    EXPECT_EQ(JsonUtils::ToNode(std::vector<std::string>{"a", "b"}), nlohmann::json({"a", "b"}));

    // Anything else: a string of its text form.
    EXPECT_EQ(JsonUtils::ToNode(uint32_t{9}), "9");
    EXPECT_EQ(JsonUtils::ToNode(int16_t{-3}), "-3");
    EXPECT_EQ(JsonUtils::ToNode(Named{}), "named thing");
    EXPECT_EQ(JsonUtils::ToNode(Engine::Vector2(1.5f, 2)), "(1.5, 2)");
    const auto floats = JsonUtils::ToNode(std::vector<float>{1.5f});
    ASSERT_TRUE(floats.is_string()) << "only vectors of int32 and of strings become arrays";
    // Just the start of the type's text is checked, since what follows the element type is left
    // open.
    EXPECT_EQ(floats.get<std::string>().rfind("std.vector<float", 0), 0u) << floats;

    // Null, and what pointers and optionals hold.
    EXPECT_TRUE(JsonUtils::ToNode(nullptr).is_null());
    EXPECT_TRUE(JsonUtils::ToNode(std::shared_ptr<int>()).is_null());
    EXPECT_TRUE(JsonUtils::ToNode(std::optional<std::string>()).is_null());
    EXPECT_TRUE(JsonUtils::ToNode(static_cast<const char*>(nullptr)).is_null());
    // A filled pointer or optional is unwrapped and its content converted by the same rules, so
    // the int becomes a number and not text.
    EXPECT_EQ(JsonUtils::ToNode(std::make_shared<int>(4)), 4);
    EXPECT_EQ(JsonUtils::ToNode(std::optional<std::string>("held")), "held");
}

} // namespace
} // namespace Tech::Vesk::Client::Utils
