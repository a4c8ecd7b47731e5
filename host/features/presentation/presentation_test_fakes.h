// A presentation automation library for tests: records each call, answers with the buffers
// and results a test sets, and exports "pictures" (files of a chosen size) into a folder.
// Its state outlives the library object, so a test sees what happened after the feature
// freed it.
#pragma once

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/utf16.h"
#include "host/features/presentation/presentation_automation.h"

namespace quivan {

// Stands in for the slide automation so that a test can script its answers and read back what was
// asked of it. The loader makes fakes that share one state with the test. A call appends its text
// to the list, then answers from the fields the test set beforehand. The mutex guards the list,
// and the two readers take it themselves, so a caller must not already hold it.
struct FakeSlideState {
    std::mutex lock;
    std::vector<std::string> calls;  // e.g. "run 0 3"
    // One zero byte by default, so an untouched state answers with the size 1.
    std::vector<uint8_t> titles = {0};
    int titles_result = 0;  // 0: the size of titles
    std::vector<uint8_t> detail;
    int detail_result = 0;  // 0: the size of detail
    int image_result = 0;
    int run_result = 0;
    size_t picture_size = 1000;
    bool write_picture = true;  // false: the export "succeeds" but leaves no file
    std::filesystem::path folder;
    // The number of the next picture; it names the file and seeds its bytes.
    int counter = 0;
    // Atomic because the destructor counts without taking the lock.
    std::atomic<int> libraries_freed{0};

    // Returns a copy, so a test can walk it while other threads still add calls.
    std::vector<std::string> Calls() {
        std::lock_guard guard(lock);
        return calls;
    }
    // Matches the whole text: "run 0 3" is not found by a recorded "run 0 30".
    bool Called(const std::string& call) {
        std::lock_guard guard(lock);
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

// The bytes of the fake's picture number n.
inline std::vector<uint8_t> FakePicture(int n, size_t size) {
    std::vector<uint8_t> bytes(size);
    // Byte i is i * 7 + n, cut to 8 bits: picture 2 begins 2, 9, 16. Neighbouring pictures thus
    // differ in every byte.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(n));
    return bytes;
}

class FakeSlideAutomation final : public SlideAutomation {
public:
    explicit FakeSlideAutomation(std::shared_ptr<FakeSlideState> state)
        : state_(std::move(state)) {}
    ~FakeSlideAutomation() override { ++state_->libraries_freed; }

    int InitPPT() override { return Record("init", 1); }
    int Dispos() override { return Record("dispos", 0); }
    int ReleasePPT() override { return Record("release", 0); }
    int GetOpenedPPTTitles(uint8_t* out, int capacity) override {
        std::lock_guard guard(state_->lock);
        state_->calls.push_back("titles " + std::to_string(capacity));
        // Copies no more than capacity bytes, yet the answer below is the full size: 10 bytes into
        // a capacity of 4 copies 4 and returns 10. A nonzero titles_result replaces only the
        // returned number, not the copied bytes.
        std::copy_n(state_->titles.begin(),
                    std::min<size_t>(state_->titles.size(), static_cast<size_t>(capacity)), out);
        return state_->titles_result != 0 ? state_->titles_result
                                          : static_cast<int>(state_->titles.size());
    }
    int GetSlideImage(int index, int slide, int width, int height, char16_t* path,
                      int capacity) override {
        std::lock_guard guard(state_->lock);
        state_->calls.push_back("image " + std::to_string(index) + " " + std::to_string(slide) +
                                " " + std::to_string(width) + " " + std::to_string(height));
        // A negative result leaves path untouched and uses up no picture number, though the call
        // is already recorded.
        if (state_->image_result < 0)
            return state_->image_result;
        // The number advances even when write_picture is false, and the path is still handed out.
        const int n = state_->counter++;
        const std::filesystem::path file = state_->folder / (std::to_string(n) + ".jpg");
        if (state_->write_picture) {
            const std::vector<uint8_t> bytes = FakePicture(n, state_->picture_size);
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
        const std::u16string text = Utf8ToUtf16(file.string());
        // Keeps one unit for the terminator, so capacity must be at least 1; a capacity of 5 takes
        // 4 units of the path.
        const size_t units = std::min<size_t>(text.size(), static_cast<size_t>(capacity - 1));
        std::copy_n(text.begin(), units, path);
        path[units] = u'\0';
        return state_->image_result;
    }
    int SelectSlide(int index, int slide) override {
        return Record("select " + std::to_string(index) + " " + std::to_string(slide), 0);
    }
    int RunPPT(int index, int slide) override {
        return Record("run " + std::to_string(index) + " " + std::to_string(slide),
                      state_->run_result);
    }
    int ExitRunPPT() override { return Record("exit", 0); }
    int GetPresentationDetail(int index, uint8_t* out, int capacity) override {
        std::lock_guard guard(state_->lock);
        state_->calls.push_back("detail " + std::to_string(index) + " " + std::to_string(capacity));
        // Cut to capacity and answered in the same way as the titles.
        std::copy_n(state_->detail.begin(),
                    std::min<size_t>(state_->detail.size(), static_cast<size_t>(capacity)), out);
        return state_->detail_result != 0 ? state_->detail_result
                                          : static_cast<int>(state_->detail.size());
    }

private:
    // Takes the lock itself, so the methods that already hold it add to calls directly instead.
    int Record(const std::string& call, int result) {
        std::lock_guard guard(state_->lock);
        state_->calls.push_back(call);
        return result;
    }

    std::shared_ptr<FakeSlideState> state_;
};

// A loader of the fake over state; with load_fails, nothing is loaded.
inline SlideAutomationLoader FakeSlideLoader(std::shared_ptr<FakeSlideState> state,
                                             bool load_fails = false) {
    // The captured shared pointer keeps the state alive, and repeated loads all report into it.
    return [state, load_fails](std::string* why) -> std::unique_ptr<SlideAutomation> {
        if (load_fails) {
            *why = "slidelink.so: cannot open shared object file";
            return nullptr;
        }
        return std::make_unique<FakeSlideAutomation>(state);
    };
}

}  // namespace quivan
