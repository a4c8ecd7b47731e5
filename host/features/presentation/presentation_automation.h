// What the presentation feature asks of the presentation automation library (slidelink): its
// exports, one method each, with the library's results (negative: a failure, see
// slidelink/result_codes.h). Destroying the object frees the library. It is used from one
// thread, the presentation thread that loaded it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quivan {

class SlideAutomation {
public:
    virtual ~SlideAutomation() = default;

    virtual int InitPPT() = 0;
    // Ends everything: the office connection and the picture folder.
    virtual int Dispos() = 0;
    // Ends the office connection and its threads, keeping the picture folder.
    virtual int ReleasePPT() = 0;
    virtual int GetOpenedPPTTitles(uint8_t* out, int capacity) = 0;
    virtual int GetSlideImage(int index, int slide, int width, int height, char16_t* path,
                              int capacity) = 0;
    virtual int SelectSlide(int index, int slide) = 0;
    virtual int RunPPT(int index, int slide) = 0;
    virtual int ExitRunPPT() = 0;
    virtual int GetPresentationDetail(int index, uint8_t* out, int capacity) = 0;
};

// Loads the library for one presentation session; null (with why) when it cannot be had.
using SlideAutomationLoader = std::function<std::unique_ptr<SlideAutomation>(std::string* why)>;

// The slidelink library at path ("slidelink.so" beside the host), loaded and its exports bound
// by name; null (with why) when it is missing or lacks one of them.
std::unique_ptr<SlideAutomation> LoadSlidelink(const std::filesystem::path& path, std::string* why);

}  // namespace quivan
