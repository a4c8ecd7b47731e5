// UnoPresentationBackend: the slide decks open in a running LibreOffice Impress, reached over
// UNO. Every UNO error is caught here and becomes a failure code.
#pragma once

#include <string>
#include <vector>

#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/presentation/XPresentation2.hpp>
#include <com/sun/star/presentation/XSlideShowController.hpp>

#include "slidelink/presentation_backend.h"
#include "slidelink/uno_connection.h"

namespace quivan::slidelink {

class UnoPresentationBackend final : public PresentationBackend {
public:
    // How long ShowSlide waits for a starting slide show to come up.
    static constexpr int kShowStartMilliseconds = 5000;

    explicit UnoPresentationBackend(std::string pipe_name);
    ~UnoPresentationBackend() override;

    int ListDecks(std::vector<std::u16string>& names) override;
    int DeckCount() const override { return static_cast<int>(decks_.size()); }
    int SlideCount(int deck, int& count) override;
    int SlideSize(int deck, int slide, float& width_points, float& height_points) override;
    int ExportSlide(int deck, int slide, const std::filesystem::path& file, int width,
                    int height) override;
    int SlideNotes(int deck, int slide, std::u16string& text) override;
    int ScreenSize(int& width, int& height) override;
    int SelectSlide(int deck, int slide) override;
    int ShowSlide(int deck, int slide) override;
    int EndShow() override;
    void Release() override;

private:
    // Runs one request; UNO errors become failure codes, and a lost office drops the
    // connection so that the next listing connects afresh.
    template <typename Request>
    int Guard(const char* what, Request request);
    css::uno::Reference<css::drawing::XDrawPage> Slide(int deck, int slide) const;
    void DropObjects();

    UnoConnection connection_;
    std::vector<css::uno::Reference<css::frame::XModel>> decks_;
    css::uno::Reference<css::presentation::XPresentation2> show_;
};

}  // namespace quivan::slidelink
