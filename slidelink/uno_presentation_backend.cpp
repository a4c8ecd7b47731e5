/*
 * Carries out the backend's requests on a running LibreOffice through UNO calls over one
 * connection. ListDecks connects and fills decks_, and the slide methods then look their deck up
 * there by index, so a listing has to come first. Requests run inside Guard, which turns
 * exceptions into result codes and drops the held objects once the office has gone. ShowSlide
 * keeps the running show in show_ for EndShow to end, and Release lets go of everything, after
 * which a new listing connects again.
 */
#include "slidelink/uno_presentation_backend.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <com/sun/star/awt/Rectangle.hpp>
#include <com/sun/star/awt/Toolkit.hpp>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/drawing/GraphicExportFilter.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XDrawView.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/presentation/XPresentationSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/uno/Sequence.hxx>

#include "base/log.h"
#include "slidelink/file_url.h"
#include "slidelink/picture_size.h"
#include "slidelink/result_codes.h"
#include "slidelink/uno_properties.h"
#include "slidelink/uno_text.h"

namespace quivan::slidelink {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

constexpr char kPresentationDocument[] = "com.sun.star.presentation.PresentationDocument";
constexpr char kNotesShape[] = "com.sun.star.presentation.NotesShape";

// A saved deck is named after the file in its URL. A deck that was never saved has an empty URL
// and goes by its title, or by an empty name when the model offers none.
std::u16string DeckName(const Reference<css::frame::XModel>& model) {
    const rtl::OUString url = model->getURL();
    if (!url.isEmpty())
        return FileNameFromUrl(ToU16(url));
    Reference<css::frame::XTitle> title(model, UNO_QUERY);
    return title.is() ? ToU16(title->getTitle()) : std::u16string();
}

rtl::OUString ShapeType(const Reference<css::drawing::XShape>& shape) {
    // Notes bodies answer no service query of their own; their shape type tells them apart.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return shape->getShapeType();
#pragma GCC diagnostic pop
}

}  // namespace

// Only stores the pipe name; the first ListDecks makes the connection.
UnoPresentationBackend::UnoPresentationBackend(std::string pipe_name)
    : connection_(std::move(pipe_name)) {}

UnoPresentationBackend::~UnoPresentationBackend() {
    Release();
}

// Runs the request and returns its code, or a code for the exception it threw. The handler for
// DisposedException has to stand first, because that type derives from css::uno::Exception and the
// general handler would otherwise take it. Standard exceptions end as kSlideInternalError, for
// example the out-of-range error of decks_.at for an index that is no longer held.
template <typename Request>
int UnoPresentationBackend::Guard(const char* what, Request request) {
    try {
        return request();
    } catch (const css::lang::DisposedException& error) {
        // A disposed object can mean one closed deck or a vanished office; asking the office for a
        // sign of life tells the two apart.
        if (connection_.CheckAlive()) {
            // Only the object has gone, for instance a deck closed since the listing.
            Log("slidelink: %s: %s", what, ToUtf8(error.Message).c_str());
            return kSlideMissing;
        }
        Log("slidelink: %s: the office has gone", what);
        // The held references point into an office that no longer answers. With them and the
        // connection cleared, the next ListDecks starts from nothing.
        DropObjects();
        connection_.Disconnect();
        return kSlideOfficeGone;
    } catch (const css::uno::Exception& error) {
        Log("slidelink: %s failed: %s", what, ToUtf8(error.Message).c_str());
        return kSlideAutomationFailed;
    } catch (const std::exception& error) {
        Log("slidelink: %s failed: %s", what, error.what());
        return kSlideInternalError;
    }
}

void UnoPresentationBackend::DropObjects() {
    decks_.clear();
    show_.clear();
}

// The destructor runs this, and an exception leaving a destructor would end the process, so
// everything is caught here. The objects are dropped before Close, while the bridge they are
// reached through is still open.
void UnoPresentationBackend::Release() {
    try {
        DropObjects();
        connection_.Close();
    } catch (...) {
        Log("slidelink: releasing the office connection failed");
    }
}

int UnoPresentationBackend::ListDecks(std::vector<std::u16string>& names) {
    names.clear();
    // Cleared before connecting, so indexes from the previous listing are gone even when the
    // office cannot be reached.
    decks_.clear();
    return Guard("listing the decks", [&] {
        // Connect returns at once while a remote context is held, even a dead one. CheckAlive
        // drops a dead connection first, so that Connect really connects again; a show held from
        // the former office is then worthless.
        if (connection_.IsConnected() && !connection_.CheckAlive())
            show_.clear();
        const int connected = connection_.Connect();
        // This covers a missing office as well as a pipe owned by another user; both give an empty
        // list and success.
        if (connected == kSlideOfficeGone)
            return kSlideOk;  // no office: no decks
        if (connected < 0)
            return connected;
        Reference<css::container::XEnumeration> components =
            connection_.Desktop()->getComponents()->createEnumeration();
        while (components->hasMoreElements()) {
            Reference<css::lang::XServiceInfo> info(components->nextElement(), UNO_QUERY);
            // The desktop lists every kind of open document, so text documents, spreadsheets and
            // other components are passed over here.
            if (!info.is() || !info->supportsService(kPresentationDocument))
                continue;
            Reference<css::frame::XModel> model(info, UNO_QUERY);
            // A deck with a full-screen show running has a second frame, the show's, whose
            // component is the same document.
            if (!model.is() || std::find(decks_.begin(), decks_.end(), model) != decks_.end())
                continue;
            // The name and the model are added together, so a name's position in names is the
            // deck's index in decks_.
            names.push_back(DeckName(model));
            decks_.push_back(model);
        }
        return kSlideOk;
    });
}

// Slide numbers start at 1 and the office's page index at 0, so slide 2 is fetched with index 1.
// Failures leave as exceptions, so this has to be called from inside a Guard request.
Reference<css::drawing::XDrawPage> UnoPresentationBackend::Slide(int deck, int slide) const {
    Reference<css::drawing::XDrawPagesSupplier> pages(decks_.at(deck), UNO_QUERY_THROW);
    return Reference<css::drawing::XDrawPage>(pages->getDrawPages()->getByIndex(slide - 1),
                                              UNO_QUERY_THROW);
}

int UnoPresentationBackend::SlideCount(int deck, int& count) {
    return Guard("counting slides", [&] {
        Reference<css::drawing::XDrawPagesSupplier> pages(decks_.at(deck), UNO_QUERY_THROW);
        count = pages->getDrawPages()->getCount();
        return kSlideOk;
    });
}

int UnoPresentationBackend::SlideSize(int deck, int slide, float& width_points,
                                      float& height_points) {
    return Guard("reading the slide size", [&] {
        // The query throws when the page has no properties, which Guard reports as
        // kSlideAutomationFailed.
        Reference<css::beans::XPropertySet> page(Slide(deck, slide), UNO_QUERY_THROW);
        sal_Int32 width = 0;
        sal_Int32 height = 0;
        // The extraction gives false when the value is not a fitting integer. Both are read before
        // the outputs are set, so a failure leaves the caller's values alone.
        if (!(page->getPropertyValue("Width") >>= width) ||
            !(page->getPropertyValue("Height") >>= height)) {
            return kSlideMissing;
        }
        // A page 25400 wide and 19050 high, in 1/100 mm, comes out as 720 x 540 points.
        width_points = HundredthMillimetresToPoints(width);
        height_points = HundredthMillimetresToPoints(height);
        return kSlideOk;
    });
}

int UnoPresentationBackend::ExportSlide(int deck, int slide, const std::filesystem::path& file,
                                        int width, int height) {
    return Guard("exporting a slide", [&] {
        // The filter is created in the office's own context, so it is the office that writes the
        // file, at the URL given below.
        Reference<css::drawing::XGraphicExportFilter> filter =
            css::drawing::GraphicExportFilter::create(connection_.RemoteContext());
        // The source is the single page, not the document, so just this slide is exported.
        filter->setSourceDocument(
            Reference<css::lang::XComponent>(Slide(deck, slide), UNO_QUERY_THROW));
        // The pixel size belongs to the JPEG filter and travels as a nested list under FilterData,
        // apart from the URL and filter name.
        const Sequence<css::beans::PropertyValue> size =
            Properties({Property("PixelWidth", Any(sal_Int32(width))),
                        Property("PixelHeight", Any(sal_Int32(height)))});
        const Sequence<css::beans::PropertyValue> descriptor = Properties(
            {Property("URL", Any(FromUtf8(FileUrlFromPath(file)))),
             Property("FilterName", Any(rtl::OUString("jpg"))), Property("FilterData", Any(size))});
        // filter can fail by returning false without throwing, so that answer needs a failure code
        // of its own.
        return filter->filter(descriptor) ? kSlideOk : kSlideAutomationFailed;
    });
}

int UnoPresentationBackend::SlideNotes(int deck, int slide, std::u16string& text) {
    return Guard("reading notes", [&] {
        Reference<css::presentation::XPresentationPage> page(Slide(deck, slide), UNO_QUERY_THROW);
        Reference<css::drawing::XDrawPage> notes = page->getNotesPage();
        if (!notes.is())
            return kSlideMissing;
        // A notes page can hold other shapes, such as the slide's preview, so the shapes are
        // searched by type and the first notes body wins. A body without text succeeds with an
        // empty string; only a page without a body is kSlideMissing.
        for (sal_Int32 i = 0; i < notes->getCount(); ++i) {
            Reference<css::drawing::XShape> shape(notes->getByIndex(i), UNO_QUERY);
            if (!shape.is() || ShapeType(shape) != kNotesShape)
                continue;
            text = ToU16(Reference<css::text::XTextRange>(shape, UNO_QUERY_THROW)->getString());
            return kSlideOk;
        }
        return kSlideMissing;
    });
}

int UnoPresentationBackend::ScreenSize(int& width, int& height) {
    return Guard("reading the screen size", [&] {
        const Reference<css::uno::XComponentContext>& context = connection_.RemoteContext();
        // Without a connection there is no toolkit to ask. GetPresentationDetail then reports the
        // screen as 0 x 0.
        if (!context.is())
            return kSlideMissing;
        // The office's toolkit gives its default screen as a rectangle whose width and height
        // are right minus left and bottom minus top: one pixel short of the size each way.
        const css::awt::Rectangle area = css::awt::Toolkit::create(context)->getWorkArea();
        if (area.Width < 0 || area.Height < 0)
            return kSlideMissing;
        // A work area of 1919 x 1079 stands for a screen of 1920 x 1080.
        width = area.Width + 1;
        height = area.Height + 1;
        return kSlideOk;
    });
}

// Raising the window is optional: a missing frame, window or top-window interface is passed over.
// Changing the page is not, and its query throws when the current view cannot show a chosen page.
int UnoPresentationBackend::SelectSlide(int deck, int slide) {
    return Guard("selecting a slide", [&] {
        Reference<css::frame::XController> controller = decks_.at(deck)->getCurrentController();
        if (!controller.is())
            return kSlideMissing;
        Reference<css::frame::XFrame> frame = controller->getFrame();
        if (frame.is()) {
            Reference<css::awt::XWindow> window = frame->getContainerWindow();
            Reference<css::awt::XTopWindow2> top(window, UNO_QUERY);
            if (top.is()) {
                top->setIsMaximized(true);
                top->toFront();
            }
            frame->activate();
            if (window.is())
                window->setFocus();
        }
        Reference<css::drawing::XDrawView>(controller, UNO_QUERY_THROW)
            ->setCurrentPage(Slide(deck, slide));
        return kSlideOk;
    });
}

// Moves a running show to the slide, or starts one and waits until its controller runs. start can
// return before the show is up, so the controller is polled every 20 milliseconds until the
// deadline.
int UnoPresentationBackend::ShowSlide(int deck, int slide) {
    return Guard("showing a slide", [&] {
        Reference<css::presentation::XPresentationSupplier> supplier(decks_.at(deck),
                                                                     UNO_QUERY_THROW);
        Reference<css::presentation::XPresentation2> show(supplier->getPresentation(),
                                                          UNO_QUERY_THROW);
        // A running show of this deck is moved, not restarted.
        Reference<css::presentation::XSlideShowController> controller;
        if (show->isRunning())
            controller = show->getController();
        if (!controller.is()) {
            show->start();
            const auto deadline = std::chrono::steady_clock::now() +
                                  std::chrono::milliseconds(kShowStartMilliseconds);
            while (true) {
                controller = show->getController();
                if (controller.is() && controller->isRunning())
                    break;
                // A controller that is not running yet is dropped, so after the loop a held
                // controller means a running show.
                controller.clear();
                // Tested after the controller, so the show is looked at once more before the wait
                // is given up.
                if (std::chrono::steady_clock::now() >= deadline)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!controller.is()) {
                // show_ is set only once a controller runs, so an unfinished start is ended here
                // and not left to EndShow.
                show->end();
                return kSlideShowNotStarted;
            }
        }
        // Held before the slide is chosen, so EndShow can still end the show if gotoSlideIndex
        // throws.
        show_ = show;
        // The controller counts slides from 0, so slide 3 is index 2.
        controller->gotoSlideIndex(slide - 1);
        return kSlideOk;
    });
}

// The reference leaves show_ before the office is called, so even when ending fails nothing stays
// held and a second call returns kSlideOk.
int UnoPresentationBackend::EndShow() {
    Reference<css::presentation::XPresentation2> show = std::move(show_);
    show_.clear();
    if (!show.is())
        return kSlideOk;
    return Guard("ending the show", [&] {
        show->end();
        return kSlideOk;
    });
}

}  // namespace quivan::slidelink
