/*
 * Runs admission with a real profile in a temporary folder, real decision lists and a real
 * confirmation; the question, the message box and the links are replaced. The link functions
 * record replies and admitted senders under sent_lock, because the confirmation answers from its
 * own thread. Tests that let a question be answered therefore call WaitForReplies before they look
 * at the outcome.
 */
#include "host/connection/admission.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/fake/fake_message_box.h"
#include "platform/fake/fake_question.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

constexpr Ipv4 kPhoneA = MakeIpv4(127, 0, 0, 2);
constexpr Ipv4 kPhoneB = MakeIpv4(127, 0, 0, 3);
const PhoneId kIdA = {0xA, 0xA, 0xA, 0xA, 0xA, 0xA, 0xA, 0xA};
const PhoneId kIdB = {0xB, 0xB, 0xB, 0xB, 0xB, 0xB, 0xB, 0xB};

// A request as a phone builds it: name "Ph" in UTF-16LE, version, OS, and for command 17 the
// password.
std::vector<uint8_t> Request(uint8_t command, const PhoneId& id, const std::string& password = "") {
    std::vector<uint8_t> bytes = {command, 1};
    bytes.insert(bytes.end(), id.begin(), id.end());
    // The name length, 4, lands at index 10, after two head bytes and eight id bytes; the
    // oversized-name test overwrites it there.
    for (uint8_t b : {uint8_t{4}, uint8_t{'P'}, uint8_t{0}, uint8_t{'h'}, uint8_t{0}})
        bytes.push_back(b);
    bytes.push_back(3);
    bytes.insert(bytes.end(), {'2', '.', '1'});
    bytes.push_back(7);
    bytes.insert(bytes.end(), {'A', 'n', 'd', 'r', 'o', 'i', 'd'});
    if (command == 17) {
        // The length travels in one byte, so a test password can have at most 255 characters.
        bytes.push_back(static_cast<uint8_t>(password.size()));
        bytes.insert(bytes.end(), password.begin(), password.end());
    }
    return bytes;
}

class AdmissionTest : public ::testing::Test {
protected:
    AdmissionTest() {
        links.reply = [this](uint8_t link, Ipv4 sender, const uint8_t* bytes, int) {
            std::lock_guard lock(sent_lock);
            // Only the first byte is kept, since a reply to a request is a single result code.
            sent.push_back({link, sender, bytes[0]});
            return 1;
        };
        links.peer_text = [](uint8_t, Ipv4 sender, int) {
            return sender == kPhoneA ? std::u16string(u"127.0.0.2") : std::u16string(u"?");
        };
        links.admit_sender = [this](Ipv4 sender) {
            std::lock_guard lock(sent_lock);
            admitted.push_back(sender);
        };
    }
    // The confirmation must be stopped while the fixture is whole: sent_lock, sent and admitted
    // are declared after it and so are destroyed before it, yet its thread reaches them through
    // the links.
    void TearDown() override { confirmation.Stop(); }

    struct Sent {
        uint8_t link;
        Ipv4 to;
        uint8_t result;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> Replies() {
        std::lock_guard lock(sent_lock);
        return sent;
    }
    // Polls up to 500 times, 5 ms apart, so it gives up after about 2.5 seconds. It also needs the
    // confirmation to be idle, because the number of replies alone does not show that the
    // allow-list question is over.
    bool WaitForReplies(size_t count) {
        for (int i = 0; i < 500; ++i) {
            if (Replies().size() >= count && !confirmation.IsRunning())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    uint8_t Ask(const std::vector<uint8_t>& bytes, Ipv4 sender) {
        return admission.HandleRequest(bytes.data(), static_cast<int>(bytes.size()), sender);
    }
    // Leaves kNeedConfirm and kNeedPassword alone: the tests that call this expect kAsking, so
    // they depend on a fresh profile having the first on and the second off.
    void UseConfirmation() {
        profile.SetFlag(SecurityProfile::kAllowAny, 0);
        profile.SetFlag(SecurityProfile::kConditional, 1);
        profile.SetFlag(SecurityProfile::kAllowListEnabled, 0);
    }

    // The order of these members matters, since they are initialised from top to bottom: path
    // needs folder, decisions takes the profile's lock, and admission refers to what stands above
    // it.
    testing::TempFolder folder{"quivan-admission"};
    std::filesystem::path path = folder / "profile";
    FakeMessageBox messages;
    SecurityProfile profile{path, messages};
    DecisionLists decisions{profile.ListLock()};
    FakeQuestion question;
    // Admission keeps a reference to this, so it calls the functions that the constructor body
    // assigns after admission is built.
    AdmissionLinks links;
    // The text lookup returns the key itself, which is why the expected messages contain IDS_
    // names instead of words in some language.
    ConnectionConfirmation confirmation{
        question, [](std::string_view key) { return std::u16string(key.begin(), key.end()); },
        profile, decisions, links};
    StatusModel status;
    Admission admission{profile, decisions, confirmation, links, status};
    std::mutex sent_lock;
    std::vector<Sent> sent;
    std::vector<Ipv4> admitted;
};

// Calls CheckAdmission directly, with no decision recorded, so the flags, the list and the
// password alone produce each result. In "block all, allow list", for instance, the phone is not
// in the list and conditional is 0, so the block-all check is reached and gives 12.
TEST_F(AdmissionTest, CheckAdmissionFollowsThePolicyInOrder) {
    struct Case {
        const char* name;
        int block_all, conditional, allow_list, need_confirm, need_password;
        bool in_allow_list;
        std::optional<std::string> password;
        uint8_t expected;
    };
    // Against this stored password "abcd" already fails on its length, while "abd" has the right
    // length and fails on its last byte.
    profile.SetPassword("abc");
    const Case cases[] = {
        {"password needed, none sent", 0, 1, 0, 0, 1, false, std::nullopt, 7},
        {"password needed, none sent, allow list", 0, 1, 1, 0, 1, false, std::nullopt, 8},
        {"password with an extra character", 0, 1, 0, 0, 1, false, "abcd", 13},
        {"password differs in the last byte", 0, 1, 0, 0, 1, false, "abd", 13},
        {"password right", 0, 1, 0, 0, 1, false, "abc", 6},
        {"empty password against a stored one", 0, 1, 0, 0, 1, false, "", 13},
        {"password wins over confirmation", 0, 1, 0, 1, 1, false, std::nullopt, 7},
        {"confirmation", 0, 1, 0, 1, 0, false, std::nullopt, 9},
        {"confirmation, allow list", 0, 1, 1, 1, 0, false, std::nullopt, 10},
        {"block all", 1, 0, 0, 0, 0, false, std::nullopt, 11},
        {"block all, allow list", 1, 0, 1, 0, 0, false, std::nullopt, 12},
        {"block all, phone in the allow list", 1, 0, 1, 0, 0, true, std::nullopt, 6},
        {"allow list kept but disabled", 1, 0, 0, 0, 0, true, std::nullopt, 11},
        {"nothing chosen", 0, 0, 0, 0, 0, false, std::nullopt, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one profile, so each round sets all six flags and the list again;
        // otherwise a row would inherit values from the one before.
        profile.SetFlag(SecurityProfile::kAllowAny, 0);
        profile.SetFlag(SecurityProfile::kBlockAll, c.block_all);
        profile.SetFlag(SecurityProfile::kConditional, c.conditional);
        profile.SetFlag(SecurityProfile::kAllowListEnabled, c.allow_list);
        profile.SetFlag(SecurityProfile::kNeedConfirm, c.need_confirm);
        profile.SetFlag(SecurityProfile::kNeedPassword, c.need_password);
        profile.SetAllowList(c.in_allow_list ? std::vector<AllowListRecord>{{kIdA, {}}}
                                             : std::vector<AllowListRecord>{});
        EXPECT_EQ(CheckAdmission(profile, decisions, kIdA, c.password), c.expected);
    }
}

// Sets no flag and so depends on a fresh profile having kAllowAny on; CheckAdmission, and with it
// the password comparison, is then skipped.
TEST_F(AdmissionTest, AllowAnyAdmitsEvenAWrongPasswordAndShowsThePhone) {
    EXPECT_EQ(Ask(Request(17, kIdA, "wrong"), kPhoneA), kAdmitted);
    EXPECT_EQ(Replies(), (std::vector<Sent>{{1, kPhoneA, 6}}));
    EXPECT_EQ(admitted, std::vector<Ipv4>{kPhoneA});
    EXPECT_EQ(status.Field(StatusField::kClientName), u"Ph");
    EXPECT_EQ(status.Field(StatusField::kClientAddress), u"127.0.0.2");
    EXPECT_EQ(status.Field(StatusField::kClientVersion), u"2.1");
    EXPECT_EQ(status.Field(StatusField::kClientOs), u"Android");
}

TEST_F(AdmissionTest, RequestsWhoseFieldsRunPastTheirEndAreRefused) {
    auto full = Request(17, kIdA, "pw");
    // Cuts of 1 and 9 end inside the ten-byte head, and 11 keeps the name length but none of the
    // name. The last one leaves 29 of 30 bytes, so the password claims two characters and has one.
    for (size_t cut : {size_t{1}, size_t{9}, size_t{11}, full.size() - 1}) {
        std::vector<uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(cut));
        EXPECT_EQ(Ask(bytes, kPhoneA), kRefused) << cut;
    }
    auto oversized_name = Request(18, kIdA);
    oversized_name[10] = 200;  // the name would run past the packet
    EXPECT_EQ(Ask(oversized_name, kPhoneA), kRefused);
    EXPECT_TRUE(admitted.empty());
}

TEST_F(AdmissionTest, YesThenNoAdmitsForThisRunWithoutTheAllowList) {
    UseConfirmation();
    // The first answer lets the phone connect; the second declines to put it in the allow list.
    question.Script({true, false});
    EXPECT_EQ(Ask(Request(18, kIdA), kPhoneA), kAsking);
    ASSERT_TRUE(WaitForReplies(2));
    EXPECT_EQ(Replies(), (std::vector<Sent>{{1, kPhoneA, 9}, {1, kPhoneA, 6}}));
    EXPECT_EQ(admitted, std::vector<Ipv4>{kPhoneA});
    // The second request is answered from the decision: no further question.
    EXPECT_EQ(Ask(Request(18, kIdA), kPhoneA), kAdmitted);
    EXPECT_EQ(question.AskedSoFar().size(), 2u);
    EXPECT_EQ(question.AskedSoFar()[0].message, u"Ph IDS_CONNECTIONCONFIRM_MSG");
    EXPECT_EQ(question.AskedSoFar()[1].message,
              u"IDS_CONFIRM_ADDTOALLOWLIST_MSG1 Ph IDS_CONFIRM_ADDTOALLOWLIST_MSG2");
    EXPECT_TRUE(profile.AllowList().empty());
}

TEST_F(AdmissionTest, NoRefusesEveryLaterRequestUntilAllowAny) {
    UseConfirmation();
    question.Script({false});
    EXPECT_EQ(Ask(Request(18, kIdA), kPhoneA), kAsking);
    ASSERT_TRUE(WaitForReplies(2));
    EXPECT_EQ(Replies().back(), (Sent{1, kPhoneA, 11}));
    EXPECT_EQ(Ask(Request(18, kIdA), kPhoneA), kRefused);
    // HandleRequest tests this flag before it consults the decision lists, so the refusal recorded
    // above no longer counts.
    profile.SetFlag(SecurityProfile::kAllowAny, 1);
    EXPECT_EQ(Ask(Request(18, kIdA), kPhoneA), kAdmitted);
}

TEST_F(AdmissionTest, YesTwicePutsThePhoneInTheSavedAllowList) {
    UseConfirmation();
    question.Script({true, true});
    Ask(Request(18, kIdA), kPhoneA);
    ASSERT_TRUE(WaitForReplies(2));
    ASSERT_EQ(profile.AllowList().size(), 1u);
    EXPECT_EQ(profile.AllowList()[0].id, kIdA);
    // A second profile on the same path shows that the list reached the file and not just the
    // memory of the first.
    SecurityProfile reloaded(path, messages);
    reloaded.LoadProfile();
    ASSERT_EQ(reloaded.AllowList().size(), 1u);
    EXPECT_EQ(reloaded.AllowList()[0].name[0], 'P');
    std::filesystem::remove(path);
}

TEST_F(AdmissionTest, TwoPhonesAskingAtOnceGetOneQuestionAndEachItsOwnAnswer) {
    UseConfirmation();
    EXPECT_EQ(Ask(Request(18, kIdA), kPhoneA), kAsking);
    // No answer is scripted yet, so the question about A stays open and B's request arrives while
    // the confirmation is busy. B still hears 9, but no question is started for it.
    ASSERT_TRUE(question.WaitForQuestions(1));
    EXPECT_EQ(Ask(Request(18, kIdB), kPhoneB), kAsking);
    question.Script({true, false});
    // Three replies are two interim answers and A's final one; B gets no final answer from this
    // round.
    ASSERT_TRUE(WaitForReplies(3));
    // The answer goes to the phone that was asked about, not to the one that spoke last.
    EXPECT_EQ(Replies(), (std::vector<Sent>{{1, kPhoneA, 9}, {1, kPhoneB, 9}, {1, kPhoneA, 6}}));
    EXPECT_EQ(question.AskedSoFar().size(), 2u);
    // B asks again and now gets its own question.
    question.Script({false});
    EXPECT_EQ(Ask(Request(18, kIdB), kPhoneB), kAsking);
    // B's new request adds an interim answer and a refusal to the three earlier replies.
    ASSERT_TRUE(WaitForReplies(5));
    EXPECT_EQ(Replies().back(), (Sent{1, kPhoneB, 11}));
}

TEST_F(AdmissionTest, StoppingWithdrawsAnOpenQuestionAsNo) {
    UseConfirmation();
    Ask(Request(18, kIdA), kPhoneA);
    ASSERT_TRUE(question.WaitForQuestions(1));
    // With nothing scripted, only this call can end the question. The refusal must be recorded by
    // the time it returns, as the next line reads it without waiting; TearDown then stops the
    // confirmation a second time.
    confirmation.Stop();
    EXPECT_EQ(Replies().back(), (Sent{1, kPhoneA, 11}));
    EXPECT_TRUE(admitted.empty());
}

}  // namespace
}  // namespace quivan
