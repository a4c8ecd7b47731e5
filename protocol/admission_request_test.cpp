/*
 * Checks the request format against packets spelled out by hand, then the cutting of long fields
 * and the refusal of shortened packets. Writing and parsing are each compared with the same
 * expected bytes, so a mistake made alike in both directions would still show. The last test
 * covers the result codes that answer a request.
 */
#include "protocol/admission_request.h"

#include <gtest/gtest.h>

#include "protocol/admission_result.h"
#include "protocol/wire_test_support.h"

namespace quivan {
namespace {

const PhoneId kId = {1, 2, 3, 4, 5, 6, 7, 8};

// The length bytes count bytes, not characters: the three units of the name take six bytes, and
// the second one, U+00E9, goes out as E9 00.
TEST(AdmissionRequest, WithAPasswordFieldByField) {
    const std::vector<uint8_t> expected = Spell({
        {17},                      // command: connect with a password
        {1},                       // link kind
        {1, 2, 3, 4, 5, 6, 7, 8},  // phone id
        {6},                       // name length
        Units(u"P\u00e9x"),        // name, UTF-16LE
        {3},                       // version length
        Bytes("2.0"),              // version
        {10},                      // OS length
        Bytes("Android 14"),       // OS
        {6},                       // password length
        Bytes("s3cret"),           // password
    });
    EXPECT_EQ(SerializeAdmissionRequest(1, kId, u"P\u00e9x", "2.0", "Android 14", "s3cret"),
              expected);

    // Parses the hand-written bytes and not the serializer's output, which keeps the two checks
    // independent.
    auto parsed = ParseAdmissionRequest(expected.data(), static_cast<int>(expected.size()));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->command, 17);
    EXPECT_EQ(parsed->link_kind, 1);
    EXPECT_EQ(parsed->id, kId);
    EXPECT_EQ(parsed->name_length, 6);
    EXPECT_EQ(PhoneNameText(*parsed), u"P\u00e9x");
    EXPECT_EQ(parsed->version, "2.0");
    EXPECT_EQ(parsed->os, "Android 14");
    EXPECT_EQ(parsed->password, std::optional<std::string>("s3cret"));
}

// An empty version still sends its length byte of 0; without it the parser would take the OS
// length for the version length. Nothing follows the OS, not even a zero password length.
TEST(AdmissionRequest, WithoutAPasswordHasNoPasswordField) {
    const std::vector<uint8_t> expected = Spell({
        {18},                      // command: connect without a password
        {1},                       // link kind
        {1, 2, 3, 4, 5, 6, 7, 8},  // phone id
        {2},                       // name length
        Units(u"A"),               // name
        {0},                       // version length
        {1},                       // OS length
        Bytes("x"),                // OS
    });
    EXPECT_EQ(SerializeAdmissionRequest(1, kId, u"A", "", "x", std::nullopt), expected);
    auto parsed = ParseAdmissionRequest(expected.data(), static_cast<int>(expected.size()));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->command, 18);
    EXPECT_FALSE(parsed->password.has_value());
}

TEST(AdmissionRequest, FieldsAreCutToWhatTheirLengthByteCounts) {
    // 200 units would need 400 bytes and the OS text 300, both more than one length byte can
    // count.
    const std::u16string long_name(200, u'n');
    const std::string long_os(300, 'o');
    const std::vector<uint8_t> packet =
        SerializeAdmissionRequest(1, kId, long_name, "1", long_os, std::nullopt);
    // Parsing the cut packet also shows that the length bytes agree with the shortened fields;
    // otherwise the OS text would be read from the wrong place.
    auto parsed = ParseAdmissionRequest(packet.data(), static_cast<int>(packet.size()));
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->name_length, 254);  // 127 whole units
    EXPECT_EQ(PhoneNameText(*parsed), std::u16string(127, u'n'));
    EXPECT_EQ(parsed->os, std::string(255, 'o'));
}

TEST(AdmissionRequest, AFieldThatRunsPastTheBytesThatArrivedIsNoRequest) {
    const std::vector<uint8_t> whole =
        SerializeAdmissionRequest(1, kId, u"Pixel", "2.0", "Android", "pw");
    // The whole packet has 36 bytes: 10 fixed, then 11, 4, 8 and 3 for name, version, OS and
    // password with their length bytes. Cut to 33 it ends neatly after the OS, yet is refused
    // because command 17 requires a password field.
    for (size_t length = 0; length < whole.size(); ++length)
        EXPECT_FALSE(ParseAdmissionRequest(whole.data(), static_cast<int>(length))) << length;
    EXPECT_TRUE(ParseAdmissionRequest(whole.data(), static_cast<int>(whole.size())));
    // Its link kind still says where the answer goes.
    EXPECT_EQ(AdmissionRequestLinkKind(whole.data(), 2), 1);
    // The link kind is the second byte, so a length of 2 is just enough and a length of 1 gives
    // the default 0.
    EXPECT_EQ(AdmissionRequestLinkKind(whole.data(), 1), 0);
}

TEST(AdmissionResult, NineAndTenAreTheInterimAnswers) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int result = 0; result < 256; ++result) {
        EXPECT_EQ(IsInterimAdmissionResult(static_cast<uint8_t>(result)),
                  result == 9 || result == 10)
            << result;
    }
    EXPECT_STREQ(AdmissionResultText(kWrongPassword), "wrong password");
    // These numbers travel on the wire, so renumbering the enum would break the exchange with
    // phones; the test pins two of them.
    EXPECT_EQ(kAdmitted, 6);
    EXPECT_EQ(kWrongPassword, 13);
}

}  // namespace
}  // namespace quivan
