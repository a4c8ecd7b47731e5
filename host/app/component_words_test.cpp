/*
 * Checks the order of calls the component checks make on each kind of system. RunChecks builds the
 * parts from a Scenario with callbacks that write to a shared Record, runs RunInstallWord and
 * returns the recorded calls. The test compares them with a table of expected sequences and also
 * checks which message was shown. Nothing is really loaded, opened or waited for, so the retry
 * cases finish without their delays.
 */
#include "host/app/component_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/fake_message_box.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

// The calls made, in order: the library's exports, device attempts and waits.
struct Record {
    std::vector<std::string> calls;
};

// Stands in for the loaded library. It writes to a Record it does not own, which must outlive it
// because the destructor writes there too.
class RecordingLibrary : public ComponentLibrary {
public:
    explicit RecordingLibrary(Record& record) : record_(record) {}
    // Recording the destruction lets the test see that the library is freed after the last device
    // attempt.
    ~RecordingLibrary() override { record_.calls.push_back("free"); }
    int VerifyCACert() override {
        record_.calls.push_back("VerifyCACert");
        return 1;
    }
    int VerifyService(const char16_t* name, const char16_t* file, int bytes) override {
        // 19 is the length of "QuivanServerService"; the service name is copied by that fixed
        // count, while the file name is read up to its terminating zero. A change of the service
        // name needs a new count here.
        record_.calls.push_back("VerifyService " + std::string(name, name + 19) + " " +
                                std::string(file, file + std::char_traits<char16_t>::length(file)) +
                                " " + std::to_string(bytes));
        return 0;
    }
    int VerifyDriver() override {
        record_.calls.push_back("VerifyDriver");
        return 1;
    }

private:
    Record& record_;
};

struct Scenario {
    bool library = true;
    bool minimised = false;
    bool is_64_bit = false;
    bool test_signing = false;
    int opens_at = 0;  // the attempt (from 1) at which the device opens; 0 never
};

std::vector<std::string> RunChecks(const Scenario& scenario, FakeMessageBox& messages) {
    Record record;
    int attempt = 0;
    // The parts are initialised by position, so these values must follow the order of the fields
    // in ComponentCheckParts.
    ComponentCheckParts parts{[&]() -> std::unique_ptr<ComponentLibrary> {
                                  record.calls.push_back("load");
                                  if (!scenario.library)
                                      return nullptr;
                                  return std::make_unique<RecordingLibrary>(record);
                              },
                              "install.so",
                              u"QuivanServerService",
                              messages,
                              scenario.minimised,
                              scenario.is_64_bit,
                              [&] {
                                  record.calls.push_back("test signing?");
                                  return scenario.test_signing;
                              },
                              [&] {
                                  record.calls.push_back("open");
                                  // The count is raised before the comparison, so the first
                                  // attempt is 1 and an opens_at of 0 never matches. With opens_at
                                  // 3 the results are false, false, true.
                                  return ++attempt == scenario.opens_at;
                              },
                              [&](std::chrono::milliseconds wait) {
                                  // Records the length instead of sleeping; kDeviceRetryWait
                                  // appears as "wait 1000".
                                  record.calls.push_back("wait " + std::to_string(wait.count()));
                              }};
    EXPECT_EQ(RunInstallWord(parts), 0);
    return record.calls;
}

// Run through the word "install", which runs the checks alone.
TEST(ComponentChecksTest, TheDriverAndTheDeviceAttemptsFollowTheSystemKind) {
    using Calls = std::vector<std::string>;
    // The shared start of each sequence in which the library loads. The 40 is the byte size of the
    // file name: 19 characters and the terminating zero, 2 bytes each.
    const Calls checks = {"load", "VerifyCACert",
                          "VerifyService QuivanServerService "
                          "QuivanServerService 40"};
    // Puts the shared start before a case's own calls and "free" after them. The cases without a
    // library do not use it, since nothing is checked or freed there.
    auto then = [&checks](Calls more) {
        Calls all = checks;
        all.insert(all.end(), more.begin(), more.end());
        all.push_back("free");
        return all;
    };
    // Five attempts with four waits between them; there is no wait after the last failure.
    const Calls five_failed = {"open",      "wait 1000", "open",      "wait 1000", "open",
                               "wait 1000", "open",      "wait 1000", "open"};
    Calls driver_five = {"VerifyDriver"};
    driver_five.insert(driver_five.end(), five_failed.begin(), five_failed.end());
    const struct {
        Scenario scenario;
        Calls calls;
    } cases[] = {
        // 32-bit: the driver, then up to five attempts a second apart.
        {{.opens_at = 0}, then(driver_five)},
        {{.opens_at = 1}, then({"VerifyDriver", "open"})},
        {{.opens_at = 3}, then({"VerifyDriver", "open", "wait 1000", "open", "wait 1000", "open"})},
        // 64-bit with test signing: the same.
        {{.is_64_bit = true, .test_signing = true}, then([&] {
             Calls c = {"test signing?"};
             c.insert(c.end(), driver_five.begin(), driver_five.end());
             return c;
         }())},
        // 64-bit without: no driver check, one attempt.
        {{.is_64_bit = true, .test_signing = false}, then({"test signing?", "open"})},
        {{.is_64_bit = true, .test_signing = false, .opens_at = 1},
         then({"test signing?", "open"})},
        // Without the library nothing is checked and the device is not opened.
        {{.library = false}, {"load"}},
        {{.library = false, .minimised = true}, {"load"}},
    };
    // Each case gets a new message box, so a message from one cannot count for the next.
    for (const auto& c : cases) {
        FakeMessageBox messages;
        EXPECT_EQ(RunChecks(c.scenario, messages), c.calls)
            << c.scenario.is_64_bit << c.scenario.test_signing << c.scenario.opens_at;
        // A message is expected only when the library is missing and the start is not minimised.
        // Its text is built from the library name given in RunChecks.
        const bool told = c.scenario.library == false && !c.scenario.minimised;
        EXPECT_EQ(messages.Messages(), told
                                           ? std::vector<std::u16string>{u"load install.so failed!"}
                                           : std::vector<std::u16string>{});
    }
}

}  // namespace
}  // namespace quivan
