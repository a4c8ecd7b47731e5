// PresentationBackend: what the library asks of the office application that holds the open
// slide decks. Decks are addressed by their position in the last listing (0-based), slides by
// their number (1-based). Methods return kSlideOk or a negative code from result_codes.h; the
// caller has already checked deck indexes against DeckCount() and slide numbers against
// SlideCount().
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quivan::slidelink {

class PresentationBackend {
public:
    virtual ~PresentationBackend() = default;

    // Rebuilds the deck list from the open presentations, in the application's order, and
    // gives their names. No reachable application is an empty list, not a failure.
    virtual int ListDecks(std::vector<std::u16string>& names) = 0;
    // Number of decks in the last listing.
    virtual int DeckCount() const = 0;
    virtual int SlideCount(int deck, int& count) = 0;
    // The slide's size in points (1/72 inch).
    virtual int SlideSize(int deck, int slide, float& width_points, float& height_points) = 0;
    // Writes the slide as a JPEG picture of width x height pixels to file.
    virtual int ExportSlide(int deck, int slide, const std::filesystem::path& file, int width,
                            int height) = 0;
    // The text of the slide's notes body; kSlideMissing when the notes page has none.
    virtual int SlideNotes(int deck, int slide, std::u16string& text) = 0;
    // Size in pixels of the screen the application shows its windows on.
    virtual int ScreenSize(int& width, int& height) = 0;
    // Brings the deck's window up, maximised, with the slide selected.
    virtual int SelectSlide(int deck, int slide) = 0;
    // Shows the slide in the deck's slide show, starting the show when it is not running. The
    // show is held until EndShow or until a show of another deck is started.
    virtual int ShowSlide(int deck, int slide) = 0;
    // Ends the held slide show; kSlideOk when none is held.
    virtual int EndShow() = 0;
    // Drops every held object and the connection to the application.
    virtual void Release() = 0;
};

}  // namespace quivan::slidelink
