// The update information against vectors the openssl command made on the build machine
// (make_update_vectors.sh, with the configured key material): the same files for every
// decryption back end (OpenSSL on Linux, CryptoAPI on Windows), read directly and downloaded
// through the webagent library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/shared_library.h"
#include "webagent/http_client.h"
#include "webagent/update_cipher.h"
#include "webagent/update_information.h"
#include "webagent/update_settings.h"
#include "webagent/webagent_test_support.h"

namespace quivan::webagent {
namespace {

using testing::FromHex;
using testing::OneShotHttpServer;
using testing::ReadFileBytes;
using testing::ToHex;

// Returns the raw bytes of a vector file, for text and cipher text alike.
std::string Vector(const std::string& name) {
    return ReadFileBytes(std::filesystem::path(QUIVAN_UPDATE_VECTOR_DIR) / name);
}

// Reads the key from the vectors and does not derive it, so the decryption tests stand apart from
// the derivation test. The copy is bounded because a failed EXPECT does not stop the function.
AesKey VectorKey() {
    AesKey key{};
    const std::vector<uint8_t> bytes = FromHex(Vector("key.hex"));
    EXPECT_EQ(bytes.size(), key.size());
    std::copy_n(bytes.begin(), std::min(bytes.size(), key.size()), key.begin());
    return key;
}

// True only says that Decrypt was done; a body that does not decrypt gives true as well, with no
// text to find.
bool Load(UpdateInformation& information, const AesKey& key, const std::string& body) {
    return information.Decrypt(key, reinterpret_cast<const uint8_t*>(body.data()), body.size());
}

std::string Value(const UpdateInformation& information, const char* key, int length = 2084) {
    std::string buffer(static_cast<size_t>(length), '\0');
    if (!information.GetValue(key, buffer.data(), length))
        return "<none>";
    return buffer.substr(0, buffer.find('\0'));
}

// An empty url takes the override away on both platforms: _putenv_s then removes the variable,
// while setenv leaves it empty, which UpdateInformationAddress treats like an unset one.
void SetAddress(const std::string& url) {
#if defined(_WIN32)
    _putenv_s(kUpdateAddressVariable, url.c_str());
#else
    setenv(kUpdateAddressVariable, url.c_str(), 1);
#endif
}

// Checks in two steps, first the configured bytes and then the key derived from them, so a failure
// shows which of the two is wrong.
TEST(UpdateVectors, KeyDerivedFromTheConfiguredMaterialIsTheOpensslOne) {
    const auto material = UpdateKeyMaterial();
    EXPECT_EQ(std::vector<uint8_t>(material.begin(), material.end()),
              FromHex(QUIVAN_UPDATE_KEY_MATERIAL));
    const auto derived = DeriveUpdateKey(material);
    ASSERT_TRUE(derived);
    // Compared as text, so key.hex must hold the digits just as ToHex writes them, with no line
    // end.
    EXPECT_EQ(ToHex(derived->data(), derived->size()), Vector("key.hex"));
}

TEST(UpdateVectors, OpensslBodiesDecryptToTheirTexts) {
    const AesKey key = VectorKey();
    // One object takes all three bodies in turn, so each load also has to replace the text before
    // it.
    UpdateInformation information;
    ASSERT_TRUE(Load(information, key, Vector("information.bin")));
    EXPECT_EQ(information.Text(), Vector("information.txt"));
    EXPECT_EQ(Value(information, "server_ver"), "3.1.0");
    EXPECT_EQ(Value(information, "checkin_url"), "http://www.example.com/checkin");
    EXPECT_EQ(information.AdsNeedToShow(), 1);

    // 8192 bytes of cipher text in nine pieces, the last line in the last one.
    const std::string full = Vector("full.bin");
    // Makes sure the vector really is the large case: eight pieces of 992 bytes and one of 256.
    ASSERT_EQ(full.size(), 8192u);
    ASSERT_TRUE(Load(information, key, full));
    EXPECT_EQ(information.Text(), Vector("full.txt"));
    EXPECT_EQ(Value(information, "checkin_url"), "http://h/last");

    // A shorter text replaces the longer one whole.
    ASSERT_TRUE(Load(information, key, Vector("short.bin")));
    EXPECT_EQ(information.Text(), Vector("short.txt"));
    EXPECT_EQ(Value(information, "checkin_url"), "<none>");
}

TEST(UpdateVectors, ABodyThatDoesNotDecryptLeavesNoUsableLines) {
    const AesKey key = VectorKey();
    const std::string body = Vector("information.bin");
    AesKey wrong = key;
    // A single changed bit in the key is enough to turn the decrypted text into noise.
    wrong[0] ^= 1;
    // Each entry holds a name, then the key and the body to load. Cutting 3 bytes off leaves an
    // incomplete last block, and the empty body lacks even the padding block.
    const std::pair<const char*, std::pair<AesKey, std::string>> cases[] = {
        {"wrong key", {wrong, body}},
        {"length not a multiple of 16", {key, body.substr(0, body.size() - 3)}},
        {"empty body", {key, ""}},
    };
    for (const auto& [name, input] : cases) {
        UpdateInformation information;
        // Starts from a good text, so values that survive the bad body would be noticed.
        ASSERT_TRUE(Load(information, key, body));
        EXPECT_TRUE(Load(information, input.first, input.second)) << name;
        EXPECT_EQ(Value(information, "server_ver"), "<none>") << name;
        EXPECT_EQ(information.AdsNeedToShow(), 0) << name;
    }
}

// Runs the vectors through the library's exported functions, with a server on loopback as the
// source. The order in a test is server, SetAddress, download_, then the getters.
class UpdateVectorDownload : public ::testing::Test {
protected:
    void SetUp() override {
        // PathIn is given the plain name "webagent", with no platform's file ending, so the same
        // test serves Linux and Windows.
        ASSERT_TRUE(library_.Load(SharedLibrary::PathIn(QUIVAN_BIN_DIR, "webagent")))
            << library_.Error();
        download_ = library_.FindFunction<int()>("DownloadUPDIN");
        version_ = library_.FindFunction<int(char*, int)>("GetLatestServerVersion");
        corner_ = library_.FindFunction<int(char*, int)>("GetCornerAdsURL");
        ads_ = library_.FindFunction<int()>("IsAdsNeedToShow");
        // Stops the test before a missing export could be called through a null pointer.
        ASSERT_TRUE(download_ && version_ && corner_ && ads_);
    }
    // The variable outlives the fixture, so it is emptied for the tests that follow.
    void TearDown() override { SetAddress(""); }

    std::string Get(int (*getter)(char*, int)) {
        char buffer[2084] = {};
        // The buffer starts as zeros, so the string ends correctly even when the getter writes no
        // terminator.
        return getter(buffer, sizeof buffer) == 1 ? std::string(buffer) : "<none>";
    }

    SharedLibrary library_;
    int (*download_)() = nullptr;
    int (*version_)(char*, int) = nullptr;
    int (*corner_)(char*, int) = nullptr;
    int (*ads_)() = nullptr;
};

// A chunked response, each chunk of `size` bytes.
std::vector<std::string> Chunked(const std::string& body, size_t size) {
    std::vector<std::string> pieces = {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"};
    // size must be above zero, or the loop would not advance. The last chunk takes what is left:
    // 8192 bytes in chunks of 1000 make eight of 3E8 and one of C0, both sizes in hexadecimal.
    for (size_t at = 0; at < body.size(); at += size) {
        const std::string chunk = body.substr(at, size);
        char length[16];
        std::snprintf(length, sizeof length, "%zX", chunk.size());
        pieces.push_back(std::string(length) + "\r\n" + chunk + "\r\n");
    }
    // The chunk of size zero marks the end of the body.
    pieces.push_back("0\r\n\r\n");
    return pieces;
}

// Three downloads follow one another in the same loaded library: two that succeed, each replacing
// the information, and one that fails and must not change it.
TEST_F(UpdateVectorDownload, ContentLengthInSegmentsAndChunkedBodies) {
    {
        const std::string body = Vector("short.bin");
        // The cut after 5 bytes falls inside the first cipher block, so the segments have to be
        // joined before decryption.
        OneShotHttpServer server(
            {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n",
             body.substr(0, 5), body.substr(5)});
        SetAddress("http://127.0.0.1:" + std::to_string(server.Port()) + "/updin");
        ASSERT_EQ(download_(), 1);
        // Only the request line is compared, 21 characters with its CR LF.
        EXPECT_EQ(server.Request().substr(0, 21), "GET /updin HTTP/1.1\r\n");
    }
    EXPECT_EQ(Get(version_), "4");
    EXPECT_EQ(ads_(), 0);
    {
        // Chunks of 37 bytes do not line up with the 16-byte cipher blocks.
        OneShotHttpServer server(Chunked(Vector("information.bin"), 37));
        SetAddress("http://127.0.0.1:" + std::to_string(server.Port()) + "/updin");
        ASSERT_EQ(download_(), 1);
    }
    EXPECT_EQ(Get(version_), "3.1.0");
    EXPECT_EQ(Get(corner_), "http://www.example.com/corner.html");
    EXPECT_EQ(ads_(), 1);
    // 8192 chunked bytes reach the download buffer's capacity: the download fails and the
    // information downloaded before stays.
    OneShotHttpServer server(Chunked(Vector("full.bin"), 1000));
    SetAddress("http://127.0.0.1:" + std::to_string(server.Port()) + "/updin");
    // UpdateInformation takes this same body when it is loaded directly, as the test above shows,
    // so the limit met here lies in the download and not in the decryption.
    EXPECT_EQ(download_(), 0);
    EXPECT_EQ(Get(version_), "3.1.0");
}

// The server sends nothing and is told to keep the connection open, so the call can end only
// through the client's own time limits. received must then be 0.
TEST(UpdateVectorClient, GivesUpWhenTheServerNeverAnswers) {
    OneShotHttpServer silent({}, /*hold_open=*/true);
    HttpClient client({std::chrono::milliseconds(2000), std::chrono::milliseconds(200)});
    char buffer[64];
    size_t received = 0;
    EXPECT_FALSE(client.Get("http://127.0.0.1:" + std::to_string(silent.Port()) + "/updin", buffer,
                            sizeof buffer, &received));
    EXPECT_EQ(received, 0u);
}

}  // namespace
}  // namespace quivan::webagent
