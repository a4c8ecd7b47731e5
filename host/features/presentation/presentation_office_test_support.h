// A real LibreOffice for the presentation tests: a private X display (a slide show needs one),
// the office on it with a private profile and a pipe of its own, the observer program that
// reads the office's state over a connection of its own, and slide decks the tests write.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/utf16.h"
#include "slidelink/observer_process.h"
#include "slidelink/office_process.h"
#include "testing/x11_test_session.h"

namespace quivan {

struct TestSlide {
    std::string title;
    std::vector<std::string> notes;  // the paragraphs of the notes body (UTF-8)

    // The notes as the office reports them: paragraphs joined by line feeds.
    std::u16string NotesText() const {
        std::string text;
        for (size_t i = 0; i < notes.size(); ++i)
            text += (i ? "\n" : "") + notes[i];
        return Utf8ToUtf16(text);
    }
};

struct TestDeck {
    std::string file_name;   // UTF-8
    std::string page_width;  // with its unit, e.g. "25.4cm"
    std::string page_height;
    std::vector<TestSlide> slides;
    bool full_screen = false;

    // A flat presentation document; unless full_screen, its show runs in the document's
    // window (a full-screen show on a virtual display is drawn black).
    std::string FlatDocument() const {
        std::string xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:styles/>
 <office:automatic-styles>
  <style:style style:name="pr1" style:family="presentation"/>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:margin-top="0cm"
   fo:margin-bottom="0cm" fo:margin-left="0cm" fo:margin-right="0cm" fo:page-width=")" +
                          page_width + R"(" fo:page-height=")" + page_height +
                          R"(" style:print-orientation="landscape"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles>
  <style:master-page style:name="Default" style:page-layout-name="PM1"/>
 </office:master-styles>
 <office:body><office:presentation>
)";
        for (size_t i = 0; i < slides.size(); ++i) {
            xml += R"(  <draw:page draw:name="Slide)" + std::to_string(i + 1) +
                   R"(" draw:master-page-name="Default">
   <draw:frame presentation:style-name="pr1" presentation:class="title" svg:x="1cm"
    svg:y="1cm" svg:width="15cm" svg:height="3cm"><draw:text-box><text:p>)" +
                   slides[i].title + R"(</text:p></draw:text-box></draw:frame>
   <presentation:notes><draw:frame presentation:style-name="pr1" presentation:class="notes"
    svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box>)";
            for (const std::string& paragraph : slides[i].notes)
                xml += "<text:p>" + paragraph + "</text:p>";
            xml += R"(</draw:text-box></draw:frame></presentation:notes>
  </draw:page>
)";
        }
        xml += std::string("  <presentation:settings presentation:full-screen=\"") +
               (full_screen ? "true" : "false") + R"("/>
 </office:presentation></office:body>
</office:document>
)";
        return xml;
    }
};

// 720 x 540 points (4:3) and 960 x 540 points (16:9; the office keeps 1/100 mm, so the width
// is 959.98 points).
inline TestDeck FourByThreeDeck() {
    return {"Vier zu drei \xC3\xBC.odp",
            "25.4cm",
            "19.05cm",
            {{"Alpha",
              {"Gr\xC3\xBC\xC3\x9F"
               "e an alle"}},
             {"Beta", {"Zweite Folie", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE2\x82\xAC 5"}},
             {"Gamma", {"Dritte \xC3\xA9tape"}}}};
}

inline TestDeck WideDeck() {
    return {"Wide.odp",
            "33.866cm",
            "19.05cm",
            {{"One", {"Erste"}},
             {"Two", {"Zo\xC3\xAB sagt hallo"}},
             {"Three", {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"}},
             {"Four", {"Vier", "und mehr"}}}};
}

class TestOffice {
public:
    static constexpr int kScreenWidth = 1152;
    static constexpr int kScreenHeight = 864;

    ~TestOffice() { Stop(); }

    // Starts the display, the office and the observer; false with a reason.
    bool Start(const std::filesystem::path& root, const std::string& pipe,
               const std::filesystem::path& observer, std::string& error) {
        root_ = root;
        if (!display_.Start(kScreenWidth, kScreenHeight)) {
            error = "no virtual display";
            return false;
        }
        office_.UseDisplay(display_.display_name());
        if (!office_.Start(root, {pipe}, error))
            return false;
        if (!observer_.Start(observer, pipe, error)) {
            error += "; see " + (root / "soffice.log").string();
            return false;
        }
        return true;
    }

    // Writes the deck, has the office convert and open it; its path, or "" on failure.
    std::string Open(const TestDeck& deck) {
        const std::filesystem::path flat = root_ / (deck.file_name + ".fodp");
        std::ofstream(flat) << deck.FlatDocument();
        const std::string path = (root_ / deck.file_name).string();
        const std::string answer = observer_.Ask("deck\t" + flat.string() + "\t" + path);
        EXPECT_EQ(answer, "ok") << deck.file_name;
        return answer == "ok" ? path : "";
    }

    // The 0-based slide the deck's show displays (-1: no show), or -100 on failure.
    int ShownSlide(const std::string& deck) { return Number("shown\t" + deck); }
    // The 0-based slide selected in the deck's window, or -100 on failure.
    int SelectedSlide(const std::string& deck) { return Number("page\t" + deck); }

    // Waits (bounded) until the deck's show displays the slide; the last value seen.
    int WaitForShownSlide(const std::string& deck, int slide) {
        int shown = ShownSlide(deck);
        for (int i = 0; i < 200 && shown != slide; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            shown = ShownSlide(deck);
        }
        return shown;
    }

    // Ends the office (asked first, then its process group) and the display; true when no
    // office process is left.
    bool Stop() {
        if (stopped_)
            return true;
        stopped_ = true;
        observer_.Ask("terminate");
        observer_.Stop();
        const bool gone = office_.Stop();
        return gone;
    }

private:
    int Number(const std::string& request) {
        const std::string answer = observer_.Ask(request);
        try {
            return std::stoi(answer);
        } catch (const std::exception&) {
            ADD_FAILURE() << request << ": " << answer;
            return -100;
        }
    }

    std::filesystem::path root_;
    X11TestSession display_;
    slidelink::OfficeProcess office_;
    slidelink::ObserverProcess observer_;
    bool stopped_ = false;
};

}  // namespace quivan
