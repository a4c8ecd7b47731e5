// Arbitrary admission requests, and arbitrary bytes as a profile file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/connection/security_profile.h"
#include "platform/ui.h"
#include "protocol/admission_request.h"

namespace {
// Answers message requests without showing anything, so a run never waits for a user.
class SilentMessages : public quivan::MessageBoxPort {
public:
    void ShowMessage(const std::u16string&, quivan::MessageIcon) override {}
    void ShowMessageThen(const std::u16string&, quivan::MessageIcon,
                         std::function<void()> closed) override {
        // Runs the callback at once, inside the call, so code that waits for the box to close
        // carries on.
        if (closed)
            closed();
    }
    bool WaitForMessage(const std::u16string&, quivan::MessageIcon, std::stop_token) override {
        return true;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 2048)
        return 0;
    auto request = quivan::ParseAdmissionRequest(data, static_cast<int>(size));
    // The text is discarded; the call is there to run the conversion on whatever the parser
    // accepted.
    if (request)
        quivan::PhoneNameText(*request);

    // Static, so it outlives each profile that is handed a reference to it.
    static SilentMessages messages;
    quivan::SecurityProfile profile("/nonexistent/profile", messages);
    profile.LoadFromBytes(std::vector<uint8_t>(data, data + size));
    // What was loaded must save to the same layout.
    auto bytes = profile.Serialize();
    // The size must be the header plus one record for each allow-list entry; anything else traps,
    // which the fuzzer reports as a crash.
    if (bytes.size() != quivan::SecurityProfile::kHeaderBytes +
                            profile.AllowList().size() * quivan::SecurityProfile::kRecordBytes) {
        __builtin_trap();
    }
    return 0;
}
