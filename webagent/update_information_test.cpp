/*
 * Checks key derivation, decryption and look-ups against the openssl command, which serves as an
 * independent reference. The helpers derive a key with two openssl digests and encrypt a text
 * under it, passing data through files in a temporary folder. The tests load the resulting body
 * with Decrypt and read it back through Text, GetValue and AdsNeedToShow. They need an openssl
 * command that the shell can find.
 */
#include "webagent/update_information.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/commands.h"
#include "testing/temp_folder.h"
#include "webagent/update_settings.h"
#include "webagent/webagent_test_support.h"

namespace quivan::webagent {
namespace {

using testing::CommandOutput;
using testing::FromHex;
using testing::TempFolder;
using testing::ToHex;
using testing::WriteFileBytes;

// The key as the openssl command derives it: MD5 of the material, then MD5 of that digest
// XORed into a block of 64 0x36 bytes.
AesKey KeyFromOpensslCommand(const std::vector<uint8_t>& material) {
    TempFolder folder{"quivan-webagent"};
    WriteFileBytes(folder / "material", std::string(material.begin(), material.end()));
    std::string digest =
        CommandOutput("openssl dgst -md5 -binary " + (folder / "material").string());
    EXPECT_EQ(digest.size(), 16u);
    std::string block(64, '\x36');
    // A failed EXPECT does not stop the function, so the loop is also bounded by the real digest
    // size in case the command gave less than 16 bytes.
    for (size_t i = 0; i < digest.size() && i < 16; ++i)
        block[i] ^= digest[i];
    WriteFileBytes(folder / "block", block);
    std::string key = CommandOutput("openssl dgst -md5 -binary " + (folder / "block").string());
    AesKey result{};
    EXPECT_EQ(key.size(), result.size());
    // Copies no more than was received; a short key leaves zeros at the end of the result.
    std::copy_n(key.begin(), std::min(key.size(), result.size()), result.begin());
    return result;
}

// plain encrypted by "openssl enc -aes-128-cbc" with the key and a zero IV.
std::string EncryptWithOpensslCommand(const AesKey& key, const std::string& plain) {
    TempFolder folder{"quivan-webagent"};
    WriteFileBytes(folder / "plain", plain);
    // openssl adds PKCS #7 padding by default, so the cipher text is always longer than the plain
    // text: 16 bytes of text become 32.
    std::string command = "openssl enc -aes-128-cbc -K " + ToHex(key.data(), key.size()) +
                          " -iv 00000000000000000000000000000000 -in " +
                          (folder / "plain").string() + " -out " + (folder / "cipher").string();
    EXPECT_EQ(testing::RunCommand(command).exit_code, 0) << command;
    return testing::ReadFileBytes(folder / "cipher");
}

// Takes the key from the openssl command and not from DeriveUpdateKey, so a fault in the
// derivation does not show up as a decryption failure.
AesKey ConfiguredKey() {
    return KeyFromOpensslCommand(FromHex(QUIVAN_UPDATE_KEY_MATERIAL));
}

// Passes on the result of Decrypt, which is true even for a body that does not decrypt. A test
// that expects a text must therefore check the text too.
bool Load(UpdateInformation& information, const AesKey& key, const std::string& body) {
    return information.Decrypt(key, reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

std::string Value(const UpdateInformation& information, const char* key, int length = 2084) {
    std::string buffer(static_cast<size_t>(length), '\0');
    if (!information.GetValue(key, buffer.data(), length))
        return "<none>";
    return buffer.substr(0, buffer.find('\0'));
}

// The checkin_url value has an "=" of its own, which must stay in the value: only the first one
// after the key separates.
const std::string kText =
    "server_ver=3.1.0\r\n"
    "browser_download_url=http://www.example.com/download\r\n"
    "ads_corner_url=http://www.example.com/corner.html\r\n"
    "checkin_url=http://www.example.com/checkin?id=1\r\n"
    "showads=1\r\n";

TEST(UpdateKey, DerivationMatchesTheOpensslCommand) {
    std::vector<uint8_t> configured_material = FromHex(QUIVAN_UPDATE_KEY_MATERIAL);
    auto configured = UpdateKeyMaterial();
    EXPECT_EQ(std::vector<uint8_t>(configured.begin(), configured.end()), configured_material);
    // The second material begins with a zero byte, which would cut it short if it were handled as
    // a C string; the third has the top bit set in each byte.
    for (const auto& material : {configured_material, FromHex("000102030405060708090a"),
                                 FromHex("ffffffffffffffffffffff")}) {
        auto derived = DeriveUpdateKey(material);
        // Must be an ASSERT, since the next line dereferences the result.
        ASSERT_TRUE(derived);
        EXPECT_EQ(ToHex(derived->data(), 16), ToHex(KeyFromOpensslCommand(material).data(), 16));
    }
}

TEST(UpdateInformation, GettersReturnTheValuesOfAnOpensslEncryptedText) {
    UpdateInformation information;
    EXPECT_EQ(Value(information, "server_ver"), "<none>");  // nothing loaded yet
    EXPECT_EQ(information.AdsNeedToShow(), 0);

    AesKey key = ConfiguredKey();
    ASSERT_TRUE(Load(information, key, EncryptWithOpensslCommand(key, kText)));
    // Compares the whole text, so padding bytes left at its end would be noticed.
    EXPECT_EQ(information.Text(), kText);

    char version[2084] = {};
    ASSERT_TRUE(information.GetValue("server_ver", version, sizeof version));
    EXPECT_EQ(std::string(version, 6), std::string("3.1.0\0", 6));  // no terminator written
    EXPECT_EQ(Value(information, "browser_download_url"), "http://www.example.com/download");
    EXPECT_EQ(Value(information, "ads_corner_url"), "http://www.example.com/corner.html");
    EXPECT_EQ(Value(information, "checkin_url"), "http://www.example.com/checkin?id=1");
    EXPECT_EQ(information.AdsNeedToShow(), 1);
}

TEST(UpdateInformation, AValueAsLongAsTheBufferIsNotCopied) {
    UpdateInformation information;
    AesKey key = ConfiguredKey();
    ASSERT_TRUE(Load(information, key, EncryptWithOpensslCommand(key, kText)));
    char buffer[5];
    // The filler shows that a refused look-up leaves the buffer untouched.
    std::fill(std::begin(buffer), std::end(buffer), '#');
    EXPECT_FALSE(information.GetValue("server_ver", buffer, 5));  // "3.1.0" is 5 bytes
    EXPECT_EQ(std::string(buffer, 5), "#####");
    char six[6] = {};
    EXPECT_TRUE(information.GetValue("server_ver", six, 6));
    // Zero and negative lengths must be refused before the conversion to size_t, which would turn
    // -1 into a huge size.
    EXPECT_FALSE(information.GetValue("server_ver", six, 0));
    EXPECT_FALSE(information.GetValue("server_ver", six, -1));
    EXPECT_FALSE(information.GetValue("server_ver", nullptr, 6));
}

TEST(UpdateInformation, LookupRules) {
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        std::string value;
        int ads;
    };
    // Each row is a text, a key, the value expected for it and the number expected from
    // AdsNeedToShow. In the first row the search for server_ver stops inside server_ver_old, so
    // the value is 2.0. The row with 8 characters differs between the two look-ups: Value has room
    // for them, while the 8-byte buffer in AdsNeedToShow does not.
    const Case cases[] = {
        {"first occurrence wins, even as a prefix of another key",
         "server_ver_old=2.0\r\nserver_ver=3.1.0\r\n", "server_ver", "2.0", 0},
        {"found in the middle of a line", "note checkin_url=a\r\n", "checkin_url", "a", 0},
        {"no equals sign", "server_ver 3.1.0\r\n", "server_ver", "<none>", 0},
        {"no line end", "server_ver=3.1.0", "server_ver", "<none>", 0},
        {"empty value", "server_ver=\r\n", "server_ver", "", 0},
        {"missing key", "other=1\r\n", "server_ver", "<none>", 0},
        {"showads 1", "showads=1\r\n", "showads", "1", 1},
        {"showads with 7 characters", "showads=1234567\r\n", "showads", "1234567", 1234567},
        {"showads with 8 characters", "showads=12345678\r\n", "showads", "12345678", 0},
        {"showads not a number", "showads=yes\r\n", "showads", "yes", 0},
        {"showads leading digits", "showads=3x\r\n", "showads", "3x", 3},
    };
    AesKey key = ConfiguredKey();
    for (const auto& c : cases) {
        // A new object for each row, so no text of an earlier row can answer a look-up.
        UpdateInformation information;
        ASSERT_TRUE(Load(information, key, EncryptWithOpensslCommand(key, c.text))) << c.name;
        EXPECT_EQ(Value(information, c.key), c.value) << c.name;
        EXPECT_EQ(information.AdsNeedToShow(), c.ads) << c.name;
    }
}

TEST(UpdateInformation, An8192ByteBodyIsDecryptedCompletely) {
    // 8176 bytes of text pad to exactly 8192 bytes of cipher text; the last line sits in the
    // last piece.
    const std::string last = "checkin_url=http://h/last\r\n";
    std::string text = "server_ver=9\r\n";
    // The 9 covers "filler=" (7) and the CR LF (2). With 14 bytes before it and 27 in the last
    // line, the run of f is 8126 long.
    text += "filler=" + std::string(8176 - text.size() - last.size() - 9, 'f') + "\r\n";
    text += last;
    // 8176 is 511 whole blocks, so the padding adds a full block of 16 bytes. The check guards the
    // arithmetic above if one of the lines is edited.
    ASSERT_EQ(text.size(), 8176u);
    AesKey key = ConfiguredKey();
    std::string body = EncryptWithOpensslCommand(key, text);
    ASSERT_EQ(body.size(), 8192u);
    UpdateInformation information;
    ASSERT_TRUE(Load(information, key, body));
    EXPECT_EQ(information.Text(), text);
    EXPECT_EQ(Value(information, "checkin_url"), "http://h/last");
}

TEST(UpdateInformation, ABodyThatDoesNotDecryptLeavesNoUsableLines) {
    AesKey key = ConfiguredKey();
    std::string body = EncryptWithOpensslCommand(key, kText);
    AesKey wrong = key;
    // One changed bit is enough: the wrong key turns the text into noise, which nearly always
    // fails the padding check. Should the padding pass by chance, the noise still has no
    // server_ver line, so the test looks at values and not at an empty Text.
    wrong[0] ^= 1;
    struct Case {
        const char* name;
        AesKey key;
        std::string body;
    };
    const Case cases[] = {
        {"wrong key", wrong, body},
        {"length not a multiple of 16", key, body.substr(0, body.size() - 3)},
        {"empty body", key, ""},
    };
    for (const auto& c : cases) {
        UpdateInformation information;
        // A good body goes in first, so values kept from it would show up in the look-ups below.
        ASSERT_TRUE(Load(information, key, body));
        // True is expected here: a body that does not decrypt counts as done and leaves nothing to
        // find.
        EXPECT_TRUE(Load(information, c.key, c.body)) << c.name;
        EXPECT_EQ(Value(information, "server_ver"), "<none>") << c.name;
        EXPECT_EQ(information.AdsNeedToShow(), 0) << c.name;
    }
}

// Without clearing the buffer first, the rest of the longer text would follow the new line and
// showads would still be found.
TEST(UpdateInformation, AShorterTextReplacesALongerOne) {
    AesKey key = ConfiguredKey();
    UpdateInformation information;
    ASSERT_TRUE(Load(information, key, EncryptWithOpensslCommand(key, kText)));
    ASSERT_TRUE(Load(information, key, EncryptWithOpensslCommand(key, "server_ver=4\r\n")));
    EXPECT_EQ(Value(information, "server_ver"), "4");
    EXPECT_EQ(Value(information, "showads"), "<none>");
}

}  // namespace
}  // namespace quivan::webagent
