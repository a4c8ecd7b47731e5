/*
 * Loads the slidelink library at run time and offers its exports as a SlideAutomation.
 * LoadSlidelink creates the object and has it open the library and look up each export by name.
 * From then on a call goes straight through the stored function pointer, and the library's result
 * comes back unchanged. The pointers lead into the loaded library, so they may be used only after
 * a successful Load and while the object lives.
 */
#include "host/features/presentation/presentation_automation.h"

#include <type_traits>

#include "base/shared_library.h"
#include "slidelink/slidelink.h"

namespace quivan {

namespace {

class SlidelinkLibrary final : public SlideAutomation {
public:
    bool Load(const std::filesystem::path& path, std::string* why) {
        if (!library_.Load(path)) {
            *why = library_.Error();
            return false;
        }
        const char* missing = nullptr;
        // The function type is taken from the pointer passed in, so the member's declaration
        // decides how the export is called. The search goes on after a miss, but only the first
        // missing name is kept for the message.
        auto bind = [&](auto*& function, const char* name) {
            using Function = std::remove_pointer_t<std::remove_reference_t<decltype(function)>>;
            function = library_.FindFunction<Function>(name);
            if (!function && !missing)
                missing = name;
        };
        bind(init_, "InitPPT");
        bind(dispos_, "Dispos");
        bind(release_, "ReleasePPT");
        bind(titles_, "GetOpenedPPTTitles");
        bind(slide_image_, "GetSlideImage");
        bind(select_, "SelectSlide");
        bind(run_, "RunPPT");
        bind(exit_run_, "ExitRunPPT");
        bind(detail_, "GetPresentationDetail");
        if (missing) {
            *why = path.string() + " has no export " + missing;
            // Pointers bound so far lead nowhere after this, so the object must not be called once
            // Load has failed.
            library_.Free();
            return false;
        }
        return true;
    }

    int InitPPT() override { return init_(); }
    int Dispos() override { return dispos_(); }
    int ReleasePPT() override { return release_(); }
    int GetOpenedPPTTitles(uint8_t* out, int capacity) override { return titles_(out, capacity); }
    int GetSlideImage(int index, int slide, int width, int height, char16_t* path,
                      int capacity) override {
        return slide_image_(index, slide, width, height, path, capacity);
    }
    int SelectSlide(int index, int slide) override { return select_(index, slide); }
    int RunPPT(int index, int slide) override { return run_(index, slide); }
    int ExitRunPPT() override { return exit_run_(); }
    int GetPresentationDetail(int index, uint8_t* out, int capacity) override {
        return detail_(index, out, capacity);
    }

private:
    SharedLibrary library_;
    slidelink::InitPPTFunction* init_ = nullptr;
    slidelink::DisposFunction* dispos_ = nullptr;
    slidelink::ReleasePPTFunction* release_ = nullptr;
    slidelink::GetOpenedPPTTitlesFunction* titles_ = nullptr;
    slidelink::GetSlideImageFunction* slide_image_ = nullptr;
    slidelink::SelectSlideFunction* select_ = nullptr;
    slidelink::RunPPTFunction* run_ = nullptr;
    slidelink::ExitRunPPTFunction* exit_run_ = nullptr;
    slidelink::GetPresentationDetailFunction* detail_ = nullptr;
};

}  // namespace

std::unique_ptr<SlideAutomation> LoadSlidelink(const std::filesystem::path& path,
                                               std::string* why) {
    auto library = std::make_unique<SlidelinkLibrary>();
    // Load writes its reason without checking the pointer, while a caller here may pass null, so
    // the text is collected locally first.
    std::string reason;
    if (!library->Load(path, &reason)) {
        if (why)
            *why = reason;
        return nullptr;
    }
    return library;
}

}  // namespace quivan
