/*
 * Checks deck indexes and slide numbers before work reaches the backend, and turns the backend's
 * answers into result codes, picture paths and byte buffers. Indexes refer to the backend's last
 * listing, so GetOpenedTitles has to come before the calls that take one; GetPresentationDetail
 * makes a listing itself when no deck is listed. Exports go to the picture folder, which Init
 * creates and Dispose deletes.
 */
#include "slidelink/slide_link.h"

#include <string>
#include <utility>
#include <vector>

#include "base/utf16.h"
#include "slidelink/detail_buffer.h"
#include "slidelink/picture_folder.h"
#include "slidelink/picture_size.h"
#include "slidelink/result_codes.h"
#include "slidelink/titles_buffer.h"

namespace quivan::slidelink {

SlideLink::SlideLink(PresentationBackend& backend, std::filesystem::path picture_folder)
    : backend_(backend), picture_folder_(std::move(picture_folder)) {}

int SlideLink::Init() {
    return CreatePictureFolder(picture_folder_);
}

int SlideLink::Dispose() {
    // Release gives no result, so the code returned by Dispose concerns the folder alone.
    backend_.Release();
    return RemovePictureFolder(picture_folder_);
}

int SlideLink::GetOpenedTitles(uint8_t* out, int capacity) {
    std::vector<std::u16string> names;
    const int result = backend_.ListDecks(names);
    if (result < 0)
        return result;
    return WriteTitlesBuffer(names, out, capacity);
}

int SlideLink::GetSlideCount(int index) {
    if (!IsListed(index))
        return kSlideMissing;
    int count = 0;
    const int result = backend_.SlideCount(index, count);
    return result < 0 ? result : count;
}

// Asks the backend for the count on every call, so the slide is judged by the deck's present
// length and not by its length at listing time. Callers check the index with IsListed first.
int SlideLink::CheckSlide(int index, int slide) {
    int count = 0;
    const int result = backend_.SlideCount(index, count);
    if (result < 0)
        return result;
    return slide >= 1 && slide <= count ? kSlideOk : kSlideMissing;
}

int SlideLink::GetSlideImage(int index, int slide, int width, int height, char16_t* path,
                             int capacity) {
    if (!IsListed(index))
        return kSlideMissing;
    if (int result = CheckSlide(index, slide); result < 0)
        return result;
    float slide_width = 0.0f;
    float slide_height = 0.0f;
    // Without a slide size the asked width and height go on unchanged.
    if (backend_.SlideSize(index, slide, slide_width, slide_height) == kSlideOk) {
        const PictureSize fitted = FitPictureSize(width, height, slide_width, slide_height);
        width = fitted.width;
        height = fitted.height;
    }
    // Checked after fitting, because truncation can bring the height to 0: width 1 on a 720 x 540
    // slide gives 0.75, which becomes 0.
    if (width <= 0 || height <= 0)
        return kSlideMissing;

    const std::filesystem::path file =
        picture_folder_ / (std::to_string(picture_counter_) + ".jpg");
    const std::u16string text = Utf8ToUtf16(file.string());
    // size() leaves out the terminator, so a path of 20 units needs a capacity of 21. A call
    // refused here has used no picture number.
    if (path == nullptr || capacity < 1 || text.size() >= static_cast<size_t>(capacity)) {
        return kSlideMissing;
    }
    text.copy(path, text.size());
    path[text.size()] = u'\0';
    // Counted before the export, so a failed export still uses up its number and the next picture
    // gets a new name. The caller's path is filled in by then too.
    ++picture_counter_;
    return backend_.ExportSlide(index, slide, file, width, height);
}

int SlideLink::SelectSlide(int index, int slide) {
    if (!IsListed(index))
        return kSlideMissing;
    if (int result = CheckSlide(index, slide); result < 0)
        return result;
    return backend_.SelectSlide(index, slide);
}

int SlideLink::Run(int index, int slide) {
    if (!IsListed(index))
        return kSlideMissing;
    if (int result = CheckSlide(index, slide); result < 0)
        return result;
    return backend_.ShowSlide(index, slide);
}

int SlideLink::ExitRun() {
    return backend_.EndShow();
}

int SlideLink::GetPresentationDetail(int index, uint8_t* out, int capacity) {
    if (backend_.DeckCount() == 0) {
        std::vector<uint8_t> scratch(kScratchTitlesCapacity);
        // Only the listing kept by the backend matters here; the titles and the result are
        // dropped. If nothing gets listed, the index check below refuses the call.
        GetOpenedTitles(scratch.data(), kScratchTitlesCapacity);
    }
    if (!IsListed(index))
        return kSlideMissing;
    int count = 0;
    // Any failure code becomes kSlideMissing here, whereas GetSlideCount passes the backend's own
    // code on.
    if (int result = backend_.SlideCount(index, count); result < 0)
        return kSlideMissing;
    std::vector<std::u16string> notes(static_cast<size_t>(count > 0 ? count : 0));
    for (int slide = 1; slide <= count; ++slide) {
        // One slide without a notes body fails the whole call, before anything is written to out.
        if (backend_.SlideNotes(index, slide, notes[slide - 1]) < 0)
            return kSlideMissing;
    }
    int screen_width = 0;
    int screen_height = 0;
    if (backend_.ScreenSize(screen_width, screen_height) < 0)
        screen_width = screen_height = 0;
    return WriteDetailBuffer(screen_width, screen_height, notes, out, capacity);
}

}  // namespace quivan::slidelink
