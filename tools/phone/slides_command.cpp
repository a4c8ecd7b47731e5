/*
 * Turns the text given to --steps into checked steps, opens one presentation connection and runs
 * the steps over it in order until one fails. RunSlidesCommand checks the whole list before it
 * connects, so RunStep can index a step's numbers without testing them again. For every verb but
 * wait, RunStep calls SlidesClient, which sends a request packet and then either reads an answer
 * or sleeps for the pace. SlidesSessionDecks runs alongside: list and notes steps feed it, and
 * steps that name a deck ask it for a warning, which is printed but stops nothing.
 */
#include "tools/phone/slides_command.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/utf16.h"
#include "protocol/feature_start.h"
#include "protocol/input_commands.h"
#include "protocol/link_kind.h"
#include "protocol/presentation.h"
#include "tools/phone/command_line.h"

namespace quivan::phone {

// The header's extern declaration gives this array external linkage; a const at namespace scope
// would otherwise be local to this file.
const char kSlidesCommandUsage[] =
    "  slides [--width N] [--pace MS] [--wait MS] --steps 'STEP; STEP; ...'\n"
    "                           drive the host's slide decks over one presentation\n"
    "                           connection; steps: list | picture DECK SLIDE OUT |\n"
    "                           notes DECK | show DECK SLIDE | select DECK [SLIDE] |\n"
    "                           next | prev | end (the show) | close | wait MS\n"
    "                           (decks as listed, slides from 0: a session lists first)\n";

namespace {

constexpr uint8_t kRightArrow = 0x4F;
constexpr uint8_t kLeftArrow = 0x50;

// Commands that need no deck or slide go out with both fields 0. The casts expect values from 0
// up, which Number ensures for typed steps; a program passing -1 to SlidesClient would send
// 4294967295.
std::vector<uint8_t> Request(uint8_t command, int deck = 0, int slide = 0) {
    PresentationRequest request;
    request.command = command;
    request.deck = static_cast<uint32_t>(deck);
    request.slide = static_cast<uint32_t>(slide);
    return SerializePresentationRequest(request);
}

struct Step {
    std::vector<std::string> words;
    std::vector<int> numbers;  // the numeric arguments, in order
};

// Whitespace separates words and there is no quoting, so a path with a space in it splits:
// "picture 0 1 my slide.jpg" has five words where CheckStep allows four.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

std::optional<int> Number(const std::string& word) {
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 10);
    // strtol stops at the first character it cannot use, so 12x leaves end at the x and is
    // refused. An empty word needs its own test, since end points at the terminator there too. The
    // upper bound keeps the cast to int exact.
    if (word.empty() || *end != '\0' || value < 0 || value > 0x7FFFFFFF)
        return std::nullopt;
    return static_cast<int>(value);
}

// The step's words checked against its verb: the numbers it needs, in place; "" when right.
std::string CheckStep(Step& step) {
    const std::vector<std::string>& w = step.words;
    const std::string& verb = w[0];
    struct Shape {
        const char* verb;
        size_t min_words, max_words;
        size_t numbers;  // leading numeric arguments
    };
    // The word limits include the verb. A new verb needs a row here and a branch in RunStep, which
    // treats whatever its branches leave over as a wait and reads n[0].
    static const Shape shapes[] = {
        {"list", 1, 1, 0},   {"picture", 4, 4, 2}, {"notes", 2, 2, 1}, {"show", 3, 3, 2},
        {"select", 2, 3, 2}, {"next", 1, 1, 0},    {"prev", 1, 1, 0},  {"end", 1, 1, 0},
        {"close", 1, 1, 0},  {"wait", 2, 2, 1},
    };
    for (const Shape& shape : shapes) {
        if (verb != shape.verb)
            continue;
        if (w.size() < shape.min_words || w.size() > shape.max_words)
            return "wrong arguments for " + verb;
        // The bound on w.size() makes select's slide optional: "select 3" leaves {3}, "select 3 5"
        // leaves {3, 5}. For picture the loop ends after two numbers, so OUT stays text even when
        // it is all digits.
        for (size_t i = 1; i <= shape.numbers && i < w.size(); ++i) {
            auto number = Number(w[i]);
            if (!number)
                return "not a number in " + verb + ": " + w[i];
            step.numbers.push_back(*number);
        }
        return "";
    }
    return "unknown step " + verb;
}

void PrintNotes(int deck, const DeckDetail& detail) {
    std::printf("deck %d: screen %u x %u, %zu slides\n", deck, detail.screen_width,
                detail.screen_height, detail.notes.size());
    for (size_t i = 0; i < detail.notes.size(); ++i) {
        std::string text = Utf16ToUtf8(detail.notes[i]);
        // Indents a note's later lines under its first. The search resumes 4 characters on, past
        // the newline and three spaces just put in; resuming at the same place would find that
        // newline again and never end.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 4))
            text.replace(at, 1, "\n   ");
        std::printf("  slide %zu: %s\n", i, text.c_str());
    }
}

// The deck and slide a step names, when it names a deck.
std::optional<std::pair<int, std::optional<int>>> NamedDeck(const Step& step) {
    const std::string& verb = step.words[0];
    const std::vector<int>& n = step.numbers;
    if (verb == "picture" || verb == "show" || verb == "select" || verb == "notes") {
        // n[0] exists because CheckStep demands a number for these four verbs; n[1] is absent for
        // notes and for a select without a slide.
        return std::make_pair(n[0], n.size() > 1 ? std::optional<int>(n[1]) : std::nullopt);
    }
    return std::nullopt;
}

// Runs one step; false when it failed (the reason printed).
bool RunStep(SlidesClient& slides, SlidesSessionDecks& decks, const Step& step) {
    const std::string& verb = step.words[0];
    const std::vector<int>& n = step.numbers;
    // Warned before the request goes out, so the warning can be read while the step waits for an
    // answer that may not come.
    if (auto named = NamedDeck(step)) {
        if (std::string warning = decks.Warning(named->first, named->second); !warning.empty())
            std::fprintf(stderr, "quivan-phone: warning: %s\n", warning.c_str());
    }
    // For requests without an answer: "sent" tells that the packet went out, not that the host
    // acted on it.
    auto sent = [&](bool ok) {
        if (!ok)
            std::fprintf(stderr, "quivan-phone: %s could not be sent\n", verb.c_str());
        else
            std::printf("%s sent\n", verb.c_str());
        return ok;
    };
    if (verb == "list") {
        auto names = slides.List();
        if (!names) {
            std::fprintf(stderr, "quivan-phone: no listing came\n");
            return false;
        }
        decks.Listed(names->size());
        std::printf("%zu decks\n", names->size());
        for (size_t i = 0; i < names->size(); ++i)
            std::printf("  %zu: %s\n", i, Utf16ToUtf8((*names)[i]).c_str());
        return true;
    }
    if (verb == "picture") {
        auto picture = slides.Picture(n[0], n[1]);
        if (!picture) {
            std::fprintf(stderr, "quivan-phone: no picture of deck %d slide %d came\n", n[0], n[1]);
            return false;
        }
        // Opened only once the picture has arrived, so a request that brings none leaves an
        // existing OUT as it was.
        std::ofstream out(step.words[3], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(picture->data()),
                  static_cast<std::streamsize>(picture->size()));
        // Closing flushes what the stream still holds, so the test below also catches a write that
        // fails late, as on a full disk, besides a file that could not be opened.
        out.close();
        if (!out) {
            std::fprintf(stderr, "quivan-phone: cannot write %s\n", step.words[3].c_str());
            return false;
        }
        std::printf("picture of deck %d slide %d: %zu bytes written to %s\n", n[0], n[1],
                    picture->size(), step.words[3].c_str());
        return true;
    }
    if (verb == "notes") {
        auto detail = slides.Notes(n[0]);
        if (!detail) {
            std::fprintf(stderr, "quivan-phone: no notes of deck %d came\n", n[0]);
            return false;
        }
        decks.Counted(n[0], detail->notes.size());
        PrintNotes(n[0], *detail);
        return true;
    }
    if (verb == "show")
        return sent(slides.Show(n[0], n[1]));
    if (verb == "select")
        return sent(slides.Select(n[0], n.size() > 1 ? std::optional<int>(n[1]) : std::nullopt));
    if (verb == "next" || verb == "prev")
        return sent(slides.Arrow(verb == "next"));
    if (verb == "end")
        return sent(slides.EndShow());
    if (verb == "close")
        return sent(slides.Close());
    // CheckStep lets no unknown verb through, so wait is the one left here, with its number in
    // n[0].
    std::this_thread::sleep_for(std::chrono::milliseconds(n[0]));  // wait
    return true;
}

}  // namespace

// The counts are keyed by position, and a position may stand for another deck after a new listing.
void SlidesSessionDecks::Listed(size_t decks) {
    decks_ = decks;
    slides_.clear();
}

void SlidesSessionDecks::Counted(int deck, size_t slides) {
    slides_[deck] = slides;
}

std::string SlidesSessionDecks::Warning(int deck, std::optional<int> slide) const {
    const std::string name = "deck " + std::to_string(deck);
    // An unset decks_ means no listing yet. A listing of 0 decks is a set value and goes on to the
    // next test, where every deck is outside.
    if (!decks_)
        return name + " is named before any list step (decks are positions in the listing)";
    if (static_cast<size_t>(deck) >= *decks_)
        return name + " is not in the listing, which returned " + std::to_string(*decks_) +
               (*decks_ == 1 ? " deck" : " decks");
    const auto counted = slides_.find(deck);
    // With no slide named or no count for this deck there is nothing to compare. After a count of
    // 3, slide 2 passes and slide 3 is warned about.
    if (slide && counted != slides_.end() && static_cast<size_t>(*slide) >= counted->second) {
        return "slide " + std::to_string(*slide) + " is past the " +
               std::to_string(counted->second) + " slides of " + name + " (slides count from 0)";
    }
    return "";
}

SlidesClient::SlidesClient(FeatureClient& feature, std::chrono::milliseconds reply_wait,
                           std::chrono::milliseconds pace)
    : feature_(feature), reply_wait_(reply_wait), pace_(pace) {}

// The pause follows a failed send too, so every call takes at least the pace.
bool SlidesClient::SendPaced(const std::vector<uint8_t>& packet) {
    const bool sent = feature_.SendPacket(packet);
    std::this_thread::sleep_for(pace_);
    return sent;
}

bool SlidesClient::ReceiveAnswer(uint8_t* buffer, size_t count) {
    // The host answers nothing when it has nothing to give: wait for the first byte only so
    // long.
    return feature_.WaitReadable(reply_wait_) && feature_.ReceiveExactly(buffer, count);
}

// The answer is a one-byte count, then for each name a length and that many bytes of UTF-16LE. A
// break anywhere drops the names already read: a short list would pass for the whole listing and
// bring warnings about decks that exist.
std::optional<std::vector<std::u16string>> SlidesClient::List() {
    if (!feature_.SendPacket(Request(kListDecks)))
        return std::nullopt;
    uint8_t count = 0;
    if (!ReceiveAnswer(&count, kTitlesCountBytes))
        return std::nullopt;
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
        uint8_t length[kTextEntryLengthBytes];
        if (!feature_.ReceiveExactly(length, sizeof length))
            return std::nullopt;
        std::vector<uint8_t> name(ParseTextEntryLength(length));
        if (!feature_.ReceiveExactly(name.data(), name.size()))
            return std::nullopt;
        names.push_back(Utf16LeBytesToString(name.data(), name.size()));
    }
    return names;
}

// Only the size goes through ReceiveAnswer, because a silent host shows itself there; once the
// size has come, that many bytes must follow.
std::optional<std::vector<uint8_t>> SlidesClient::Picture(int deck, int slide) {
    if (!feature_.SendPacket(MakeSlidePictureRequest(deck, slide)))
        return std::nullopt;
    uint8_t size[kPictureSizeBytes];
    if (!ReceiveAnswer(size, sizeof size))
        return std::nullopt;
    std::vector<uint8_t> picture(ParsePictureSize(size));
    if (!feature_.ReceiveExactly(picture.data(), picture.size()))
        return std::nullopt;
    return picture;
}

// A fixed head gives the screen size and the slide count, then each slide has a length and its
// text. Partial notes are dropped, since RunStep records their number as the deck's slide count.
std::optional<DeckDetail> SlidesClient::Notes(int deck) {
    if (!feature_.SendPacket(MakeDeckNotesRequest(deck)))
        return std::nullopt;
    uint8_t head_bytes[kDetailHeadBytes];
    if (!ReceiveAnswer(head_bytes, sizeof head_bytes))
        return std::nullopt;
    const DetailHead head = ParseDetailHead(head_bytes);
    DeckDetail detail{head.screen_width, head.screen_height, {}};
    for (uint32_t i = 0; i < head.slides; ++i) {
        uint8_t length[kTextEntryLengthBytes];
        if (!feature_.ReceiveExactly(length, sizeof length))
            return std::nullopt;
        std::vector<uint8_t> text(ParseTextEntryLength(length));
        if (!feature_.ReceiveExactly(text.data(), text.size()))
            return std::nullopt;
        detail.notes.push_back(Utf16LeBytesToString(text.data(), text.size()));
    }
    return detail;
}

bool SlidesClient::Show(int deck, int slide) {
    return SendPaced(MakeShowSlideRequest(deck, slide));
}

bool SlidesClient::Select(int deck, std::optional<int> slide) {
    return SendPaced(MakeSelectSlideRequest(deck, slide));
}

// Both reports are paced, so one arrow takes two paces, 1400 ms by default. When the press cannot
// be sent, the release is not tried.
bool SlidesClient::Arrow(bool right) {
    // Pressed, then released, as a phone's keyboard sends a key.
    return SendPaced(MakeSlidesKeyReport(right ? kRightArrow : kLeftArrow)) &&
           SendPaced(MakeSlidesKeyReport(0));
}

bool SlidesClient::EndShow() {
    return SendPaced(Request(kEndShow));
}

bool SlidesClient::Close() {
    return SendPaced(Request(kEndPresentation));
}

std::vector<uint8_t> MakeSlidesRequest(int width) {
    FeatureStart start;
    start.command = kCmdPresentation;
    start.link_kind = kLinkWifiStream;
    start.width = static_cast<uint32_t>(width);
    // The height follows from a 4:3 shape, rounded down: 1024 gives 768. The product is taken in
    // 64 bits because three times a large width, such as 1000000000, does not fit an int.
    start.height = static_cast<uint32_t>(static_cast<int64_t>(width) * 3 / 4);
    return SerializeFeatureStart(start);
}

std::vector<uint8_t> MakeSlidePictureRequest(int deck, int slide) {
    return Request(kSlidePicture, deck, slide);
}

std::vector<uint8_t> MakeDeckNotesRequest(int deck) {
    return Request(kDeckDetail, deck);
}

std::vector<uint8_t> MakeShowSlideRequest(int deck, int slide) {
    return Request(kShowSlide, deck, slide);
}

// "select 2" and "select 2 0" differ on the wire: without a slide the command itself says the
// first one, and the slide field is merely 0.
std::vector<uint8_t> MakeSelectSlideRequest(int deck, std::optional<int> slide) {
    if (!slide)
        return Request(kSelectFirstSlide, deck);
    return Request(kSelectSlide, deck, *slide);
}

std::vector<uint8_t> MakeSlidesKeyReport(uint8_t usage) {
    // The usage goes into the first key slot; the modifier byte and the other slots stay 0, so a
    // usage of 0 makes the report that releases the key.
    const uint8_t report[kKeyboardReportSize] = {0, 0, usage, 0, 0, 0, 0, 0};
    return SerializeInputCommand(kPresentationKeyboardReport, report);
}

int RunSlidesCommand(PhoneClient& phone, const std::vector<std::string>& words) {
    int width = 1024;
    auto pace = std::chrono::milliseconds(700);
    auto wait = std::chrono::milliseconds(10000);
    std::optional<std::string> steps_text;
    // Options are read as name and value pairs, so a name in the last place has no value. A
    // repeated option replaces the earlier one.
    for (size_t i = 0; i < words.size(); i += 2) {
        if (i + 1 >= words.size())
            return UsageError("missing value after " + words[i]);
        const std::string& value = words[i + 1];
        // Taken before the number test below, since its value is text.
        if (words[i] == "--steps") {
            steps_text = value;
            continue;
        }
        auto number = Number(value);
        if (!number)
            return UsageError(words[i] + " needs a number");
        if (words[i] == "--width") {
            width = *number;
        } else if (words[i] == "--pace") {
            pace = std::chrono::milliseconds(*number);
        } else if (words[i] == "--wait") {
            wait = std::chrono::milliseconds(*number);
        } else {
            return UsageError("unknown option " + words[i]);
        }
    }
    if (!steps_text)
        return UsageError("slides needs --steps");
    std::vector<Step> steps;
    std::istringstream list(*steps_text);
    // Blank pieces are skipped, so a trailing ';' does no harm. The split comes before the words
    // are read, so an OUT path cannot contain ';'.
    for (std::string text; std::getline(list, text, ';');) {
        Step step{Words(text), {}};
        if (step.words.empty())
            continue;
        if (std::string problem = CheckStep(step); !problem.empty())
            return UsageError(problem);
        steps.push_back(std::move(step));
    }
    if (steps.empty())
        return UsageError("slides needs at least one step");

    FeatureClient feature(phone, wait);
    std::string error;
    if (!feature.Open(&error, MakeSlidesRequest(width))) {
        std::fprintf(stderr, "quivan-phone: %s\n", error.c_str());
        return 1;
    }
    // SlidesClient holds a reference to feature, which therefore has to be declared before it and
    // outlive it.
    SlidesClient slides(feature, wait, pace);
    SlidesSessionDecks decks;
    for (const Step& step : steps) {
        // Puts earlier results out before a step that may wait long or write to standard error,
        // even where stdout is a buffered file or pipe.
        std::fflush(stdout);
        // Stopping at the first failure also matters for the stream: an answer cut short may leave
        // bytes that the next step would read as its own.
        if (!RunStep(slides, decks, step))
            return 1;
    }
    return 0;
}

}  // namespace quivan::phone
