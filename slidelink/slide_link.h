// SlideLink: the presentation automation behind the library's exports, over a backend that
// reaches the office application. Presentation indexes are positions in the last listing
// (0-based), slide numbers are 1-based; results follow result_codes.h.
#pragma once

#include <cstdint>
#include <filesystem>

#include "slidelink/presentation_backend.h"

namespace quivan::slidelink {

class SlideLink {
public:
    // Scratch size for the listing that GetPresentationDetail makes when none was made yet.
    static constexpr int kScratchTitlesCapacity = 10240;

    SlideLink(PresentationBackend& backend, std::filesystem::path picture_folder);

    // Creates the picture folder: 1 when it was newly created, 0 otherwise.
    int Init();
    // Drops the backend's objects and deletes the picture folder: 0 or a system error code.
    int Dispose();
    // Drops the backend's objects and its connection, keeping the picture folder, its pictures
    // and the picture counter; the next listing connects afresh.
    void Release() { backend_.Release(); }

    int GetOpenedTitles(uint8_t* out, int capacity);
    int GetSlideCount(int index);
    // Exports the slide as "<picture folder>/<counter>.jpg" and puts that path, with a
    // terminating zero, into path (capacity in UTF-16 units).
    int GetSlideImage(int index, int slide, int width, int height, char16_t* path, int capacity);
    int SelectSlide(int index, int slide);
    int Run(int index, int slide);
    int ExitRun();
    int GetPresentationDetail(int index, uint8_t* out, int capacity);

    const std::filesystem::path& PictureFolder() const { return picture_folder_; }

private:
    bool IsListed(int index) const { return index >= 0 && index < backend_.DeckCount(); }
    // kSlideOk when slide is a slide number of the deck.
    int CheckSlide(int index, int slide);

    PresentationBackend& backend_;
    std::filesystem::path picture_folder_;
    int picture_counter_ = 0;
};

}  // namespace quivan::slidelink
