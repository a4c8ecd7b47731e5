// Discovery and admission end to end: the real host with profile files written by the test,
// the user's answers typed on the host's terminal.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <fstream>

#include "testing/host_process.h"
#include "testing/profile_file.h"
#include "tools/phone/phone_client.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
using phone::PhoneClient;

constexpr Ipv4 kPhoneA = MakeIpv4(127, 0, 0, 2);
constexpr Ipv4 kPhoneB = MakeIpv4(127, 0, 0, 3);
const uint8_t kIdA[8] = {1, 1, 1, 1, 1, 1, 1, 1};
const uint8_t kIdB[8] = {2, 2, 2, 2, 2, 2, 2, 2};

using testing::WriteProfile;

class AdmissionEndToEnd : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(host.Stop(), 0) << host.Log(); }

    std::unique_ptr<PhoneClient> Phone(Ipv4 address) {
        auto client = std::make_unique<PhoneClient>(
            phone::PhoneOptions{address, MakeIpv4(127, 0, 0, 1), host.PortBase()});
        std::string error;
        EXPECT_TRUE(client->Open(&error)) << error;
        return client;
    }
    // The next one-byte answer, or 0 when none came.
    static uint8_t NextAnswer(PhoneClient& phone, std::chrono::milliseconds timeout = 3s) {
        auto answer = phone.Receive(timeout);
        return answer && answer->bytes.size() == 1 ? answer->bytes[0] : 0;
    }
    static uint8_t Connect(PhoneClient& phone, const uint8_t (&id)[8],
                           std::optional<std::string> password = std::nullopt) {
        phone.Send(phone::MakeAdmissionRequest(id, "Pixel", "2.0", "Android 14", password));
        return NextAnswer(phone);
    }
    std::filesystem::path ProfilePath() const { return host.Directory() / "bin" / "profile"; }

    testing::HostProcess host;
};

TEST_F(AdmissionEndToEnd, DefaultProfileAnswersDiscoveryAndAdmitsAtOnce) {
    ASSERT_TRUE(host.Start()) << host.Log();
    auto phone = Phone(kPhoneA);
    auto reply = phone->Ask(phone::MakeDiscovery(kIdA), 2s);
    ASSERT_TRUE(reply.has_value());
    auto answer = phone::ParseDiscoveryReply(reply->bytes);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->policy, 0);
    EXPECT_FALSE(answer->host_name.empty());

    EXPECT_EQ(Connect(*phone, kIdA), 6);
    EXPECT_TRUE(host.WaitForLog("client name=\"Pixel\"")) << host.Log();
}

// A folder named profile is an unreadable profile: the defaults, which answer discovery and
// admit at once.
TEST_F(AdmissionEndToEnd, FolderNamedProfileGivesTheDefaults) {
    std::filesystem::create_directories(ProfilePath());
    ASSERT_TRUE(host.Start()) << host.Log();
    auto phone = Phone(kPhoneA);
    auto reply = phone->Ask(phone::MakeDiscovery(kIdA), 2s);
    ASSERT_TRUE(reply.has_value()) << host.Log();
    auto answer = phone::ParseDiscoveryReply(reply->bytes);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->policy, 0);
    EXPECT_EQ(Connect(*phone, kIdA), 6);
}

TEST_F(AdmissionEndToEnd, PasswordProfileAsksForItAndChecksIt) {
    std::filesystem::create_directories(ProfilePath().parent_path());
    WriteProfile(ProfilePath(), {0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, "s3cret");
    ASSERT_TRUE(host.Start()) << host.Log();
    auto phone = Phone(kPhoneA);
    auto reply = phone->Ask(phone::MakeDiscovery(kIdA), 2s);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(phone::ParseDiscoveryReply(reply->bytes)->policy, 1);  // conditional, confirm set

    EXPECT_EQ(Connect(*phone, kIdA), 7);
    EXPECT_EQ(Connect(*phone, kIdA, "s3cretX"), 13);
    EXPECT_EQ(Connect(*phone, kIdA, "s3creT"), 13);
    EXPECT_EQ(Connect(*phone, kIdA, "s3cret"), 6);
}

TEST_F(AdmissionEndToEnd, ConfirmationOnTheTerminalAndDecisionsRemembered) {
    std::filesystem::create_directories(ProfilePath().parent_path());
    WriteProfile(ProfilePath(), {0, 0, 1, 0, 1, 0, 0, 1, 0, 0}, "s3cret");
    ASSERT_TRUE(host.StartWithTerminal()) << host.Log();
    auto a = Phone(kPhoneA);
    auto b = Phone(kPhoneB);

    EXPECT_EQ(Connect(*a, kIdA), 9);
    ASSERT_TRUE(host.WaitForLog("wants to connect to this computer")) << host.Log();
    // Phone B asks while the question is open: it hears 9 and nothing more.
    EXPECT_EQ(Connect(*b, kIdB), 9);
    ASSERT_TRUE(host.WaitForLog("already showing")) << host.Log();
    host.Type("y\n");
    EXPECT_EQ(NextAnswer(*a), 6);
    ASSERT_TRUE(host.WaitForLog("to the allow list")) << host.Log();
    host.Type("n\n");
    ASSERT_TRUE(host.WaitForLog("accepted")) << host.Log();
    EXPECT_EQ(NextAnswer(*b, 300ms), 0);

    EXPECT_EQ(Connect(*a, kIdA), 6);  // remembered: no second question
    EXPECT_EQ(Connect(*b, kIdB), 9);
    host.Type("n\n");
    EXPECT_EQ(NextAnswer(*b), 11);
    EXPECT_EQ(Connect(*b, kIdB), 11);  // remembered refusal
    EXPECT_FALSE(std::filesystem::exists(ProfilePath().string() + ".tmp"));
}

TEST_F(AdmissionEndToEnd, YesTwiceSavesThePhoneInTheAllowList) {
    std::filesystem::create_directories(ProfilePath().parent_path());
    WriteProfile(ProfilePath(), {0, 0, 1, 1, 1, 0, 0, 1, 0, 0}, "s3cret");
    ASSERT_TRUE(host.StartWithTerminal()) << host.Log();
    auto a = Phone(kPhoneA);
    EXPECT_EQ(Connect(*a, kIdA), 10);
    ASSERT_TRUE(host.WaitForLog("wants to connect to this computer")) << host.Log();
    host.Type("y\n");
    EXPECT_EQ(NextAnswer(*a), 6);
    ASSERT_TRUE(host.WaitForLog("to the allow list")) << host.Log();
    host.Type("y\n");
    ASSERT_TRUE(host.WaitForLog("accepted")) << host.Log();
    for (int i = 0; i < 100 && std::filesystem::file_size(ProfilePath()) == 61; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(std::filesystem::file_size(ProfilePath()), 61u + 264);
}

TEST_F(AdmissionEndToEnd, WithoutATerminalTheQuestionIsAnsweredNo) {
    std::filesystem::create_directories(ProfilePath().parent_path());
    WriteProfile(ProfilePath(), {0, 0, 1, 0, 1, 0, 0, 1, 0, 0}, "s3cret");
    ASSERT_TRUE(host.Start()) << host.Log();
    auto a = Phone(kPhoneA);
    EXPECT_EQ(Connect(*a, kIdA), 9);
    EXPECT_EQ(NextAnswer(*a), 11);
    EXPECT_TRUE(host.WaitForLog("no terminal to ask on"));
}

// The discovery reply and the admission exchange spelled in the bytes a phone sends and
// reads, built here byte by byte rather than by the phone's own code.
TEST_F(AdmissionEndToEnd, DiscoveryAndAdmissionInLiteralBytes) {
    std::filesystem::create_directories(ProfilePath().parent_path());
    // Conditional with a password: the policy byte says 2, and a password is asked for.
    WriteProfile(ProfilePath(), {0, 0, 1, 0, 0, 1, 0, 1, 0, 0}, "s3cret");
    ASSERT_TRUE(host.Start()) << host.Log();
    auto phone = Phone(kPhoneA);
    char name[256] = {};
    ASSERT_EQ(gethostname(name, sizeof name - 1), 0);
    const std::string host_name = name;
    ASSERT_LT(host_name.size(), 128u);
    std::vector<uint8_t> expected = {
        0x05,                                        // the discovery reply
        2,                                           // policy: conditional, no confirmation
        static_cast<uint8_t>(2 * host_name.size()),  // name length in bytes
    };
    for (char c : host_name) {
        ASSERT_GT(c, 0) << "the test spells an ASCII host name only";
        expected.push_back(static_cast<uint8_t>(c));  // UTF-16LE: the unit's low byte
        expected.push_back(0);                        // and its high byte
    }
    auto reply = phone->Ask({16,                       // discovery
                             1,                        // link kind: the datagram link
                             9, 8, 7, 6, 5, 4, 3, 2},  // phone id
                            2s);
    ASSERT_TRUE(reply.has_value()) << host.Log();
    EXPECT_EQ(reply->bytes, expected);

    std::vector<uint8_t> without_password;
    auto field = [&without_password](std::initializer_list<uint8_t> bytes) {
        without_password.insert(without_password.end(), bytes);
    };
    field({18});                                      // connect without a password
    field({1});                                       // link kind
    field({9, 8, 7, 6, 5, 4, 3, 2});                  // phone id
    field({10});                                      // name length
    field({'P', 0, 'i', 0, 'x', 0, 'e', 0, 'l', 0});  // name, UTF-16LE
    field({3});                                       // version length
    field({'2', '.', '0'});                           // version
    field({7});                                       // OS length
    field({'A', 'n', 'd', 'r', 'o', 'i', 'd'});       // OS
    auto answer = phone->Ask(without_password, 2s);
    ASSERT_TRUE(answer.has_value()) << host.Log();
    EXPECT_EQ(answer->bytes, std::vector<uint8_t>{7});  // a password is required

    std::vector<uint8_t> with_password = without_password;
    with_password[0] = 17;                // connect with a password
    with_password.push_back(6);           // password length
    for (char c : std::string("s3cret"))  // password
        with_password.push_back(static_cast<uint8_t>(c));
    answer = phone->Ask(with_password, 2s);
    ASSERT_TRUE(answer.has_value()) << host.Log();
    EXPECT_EQ(answer->bytes, std::vector<uint8_t>{6});  // admitted
    EXPECT_TRUE(
        host.WaitForLog("client name=\"Pixel\"; client version=\"2.0\"; client "
                        "OS=\"Android\"; client address=\"127.0.0.2\""))
        << host.Log();
}

}  // namespace
}  // namespace quivan
