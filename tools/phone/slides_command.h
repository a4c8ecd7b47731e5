// The phone as a presentation remote: `quivan-phone slides` runs a sequence of steps over one
// presentation feature connection, and SlidesClient gives the same requests to programs.
//   quivan-phone [options] slides [--width N] [--pace MS] [--wait MS] --steps 'STEP; STEP; ...'
// Steps (decks are positions in the session's last listing, so a session lists first; slides
// are 0-based):
//   list                      the open decks
//   picture DECK SLIDE OUT    the slide's picture (JPEG) into the file OUT
//   notes DECK                the screen size and every slide's notes
//   show DECK SLIDE           the slide in the deck's slide show (started if need be)
//   select DECK [SLIDE]       the slide (the first one without SLIDE) in the deck's window
//   next | prev               the Right or Left arrow key, pressed and released
//   end                       ends the slide show
//   close                     the presentation's end command
//   wait MS                   waits
// The host takes each receive as one command, so steps go out one at a time: a step with an
// answer waits for it (at most --wait, default 10000 ms; the host answers nothing when a
// picture or the notes cannot be had), one without waits --pace (default 700 ms). A step that
// names a deck the session's last list did not return, or a slide past the count its notes
// gave, is warned about and sent all the same.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"

namespace quivan::phone {

extern const char kSlidesCommandUsage[];

// words: the arguments after "slides". 0 done, 1 a step failed or the host did not answer,
// 2 wrong arguments.
int RunSlidesCommand(PhoneClient& phone, const std::vector<std::string>& words);

// What a slides session has heard of the decks: how many the last listing returned, and how
// many slides the notes counted in a deck since. Decks are positions in the last listing, so a
// step that names a deck outside it (or comes before any listing) or a slide past a deck's
// count is most likely a mistake: the host answers it with nothing, or acts on another deck.
class SlidesSessionDecks {
public:
    // A listing of so many decks; the slide counts of the listing before are forgotten.
    void Listed(size_t decks);
    // The notes of deck counted so many slides.
    void Counted(int deck, size_t slides);
    // The warning for a step that names deck (and slide), or "".
    std::string Warning(int deck, std::optional<int> slide) const;

private:
    std::optional<size_t> decks_;
    std::map<int, size_t> slides_;
};

struct DeckDetail {
    uint32_t screen_width = 0;
    uint32_t screen_height = 0;
    std::vector<std::u16string> notes;  // one per slide
};

class SlidesClient {
public:
    // feature: an open presentation connection (see MakeSlidesRequest).
    SlidesClient(FeatureClient& feature, std::chrono::milliseconds reply_wait,
                 std::chrono::milliseconds pace);

    // Requests with an answer: nothing when none came whole in time.
    std::optional<std::vector<std::u16string>> List();
    std::optional<std::vector<uint8_t>> Picture(int deck, int slide);
    std::optional<DeckDetail> Notes(int deck);
    // Requests without one: false when the packet could not be sent; each is followed by the
    // pace.
    bool Show(int deck, int slide);
    bool Select(int deck, std::optional<int> slide);
    bool Arrow(bool right);
    bool EndShow();
    bool Close();

private:
    bool SendPaced(const std::vector<uint8_t>& packet);
    bool ReceiveAnswer(uint8_t* buffer, size_t count);

    FeatureClient& feature_;
    std::chrono::milliseconds reply_wait_;
    std::chrono::milliseconds pace_;
};

// Packets of the presentation, as a phone builds them.
// The start request (command 23) on the stream link, with the picture width wanted.
std::vector<uint8_t> MakeSlidesRequest(int width);
std::vector<uint8_t> MakeSlidePictureRequest(int deck, int slide);
std::vector<uint8_t> MakeDeckNotesRequest(int deck);
std::vector<uint8_t> MakeShowSlideRequest(int deck, int slide);
// Command 4 with a slide, command 2 (the first slide) without.
std::vector<uint8_t> MakeSelectSlideRequest(int deck, std::optional<int> slide);
// Command 8: a keyboard report with one key's usage (0: all keys up).
std::vector<uint8_t> MakeSlidesKeyReport(uint8_t usage);

}  // namespace quivan::phone
