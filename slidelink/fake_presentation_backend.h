// A PresentationBackend for tests: decks held in memory, with every request recorded.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "slidelink/presentation_backend.h"
#include "slidelink/result_codes.h"

namespace quivan::slidelink {

// The slide count of a deck is the size of notes, so a slide without a notes body still needs an
// entry there, or the slides behind it would move up.
struct FakeDeck {
    std::u16string name;
    float width_points = 720.0f;
    float height_points = 540.0f;
    // One entry per slide; a slide listed in missing_notes has no notes body.
    std::vector<std::u16string> notes;
    // Slide numbers count from 1, as in SlideNotes: 2 stands for the slide whose text is notes[1].
    std::vector<int> missing_notes;
};

struct FakeExport {
    int deck = 0;
    int slide = 0;
    std::filesystem::path file;
    int width = 0;
    int height = 0;
};

class FakePresentationBackend : public PresentationBackend {
public:
    // Changes here are not seen by the other calls until the next ListDecks, which copies the
    // decks into listed_.
    std::vector<FakeDeck> open_decks;  // what the application holds now
    // ListDecks fails on a negative value only, whereas size_result and screen_result are returned
    // as they are, after the sizes have been filled in.
    int list_result = kSlideOk;
    int size_result = kSlideOk;
    int screen_result = kSlideOk;
    int screen_width = 1920;
    int screen_height = 1080;

    int list_calls = 0;
    int release_calls = 0;
    std::vector<FakeExport> exports;
    std::vector<std::pair<int, int>> selected;
    std::vector<std::pair<int, int>> shown;
    int end_calls = 0;

    // The call is counted and both lists are cleared before the result is looked at, so a failed
    // listing leaves no names and a DeckCount of 0.
    int ListDecks(std::vector<std::u16string>& names) override {
        ++list_calls;
        names.clear();
        listed_.clear();
        if (list_result < 0)
            return list_result;
        listed_ = open_decks;
        for (const auto& deck : listed_)
            names.push_back(deck.name);
        return kSlideOk;
    }
    int DeckCount() const override { return static_cast<int>(listed_.size()); }
    int SlideCount(int deck, int& count) override {
        // at() throws std::out_of_range for a deck that was not listed, so a wrong index surfaces
        // in the test.
        count = static_cast<int>(listed_.at(deck).notes.size());
        return kSlideOk;
    }
    int SlideSize(int deck, int, float& width, float& height) override {
        width = listed_.at(deck).width_points;
        height = listed_.at(deck).height_points;
        return size_result;
    }
    int ExportSlide(int deck, int slide, const std::filesystem::path& file, int width,
                    int height) override {
        // Records the request without checking the deck or slide, and creates no file.
        exports.push_back({deck, slide, file, width, height});
        return kSlideOk;
    }
    int SlideNotes(int deck, int slide, std::u16string& text) override {
        const FakeDeck& held = listed_.at(deck);
        for (int missing : held.missing_notes) {
            if (missing == slide)
                return kSlideMissing;
        }
        // Slide 1 reads entry 0; slide 0 or one past the end throws. For a missing body the
        // function has already returned, with text unchanged.
        text = held.notes.at(slide - 1);
        return kSlideOk;
    }
    int ScreenSize(int& width, int& height) override {
        width = screen_width;
        height = screen_height;
        return screen_result;
    }
    int SelectSlide(int deck, int slide) override {
        selected.emplace_back(deck, slide);
        return kSlideOk;
    }
    int ShowSlide(int deck, int slide) override {
        shown.emplace_back(deck, slide);
        return kSlideOk;
    }
    int EndShow() override {
        ++end_calls;
        return kSlideOk;
    }
    void Release() override {
        ++release_calls;
        // open_decks stays as it is, so a ListDecks after the release finds the decks again.
        listed_.clear();
    }

private:
    std::vector<FakeDeck> listed_;
};

}  // namespace quivan::slidelink
