// slidelink_office_observer: the office test's independent view of LibreOffice. It runs in a
// process of its own (UNO bridges of one process share their proxies, so a second connection
// in the test process would carry the library's calls), connects to the office's pipe and
// answers one request per line on standard input, fields separated by tabs:
//   deck <flat file> <deck file>  converts the flat deck and opens the result     -> ok
//   shown <deck file>             0-based slide its show displays, -1 when none   -> number
//   page <deck file>              0-based slide selected in its window           -> number
//   close <deck file>             closes the deck                                 -> ok
//   terminate                     ends the office                                 -> ok
// Failures answer "error <reason>". It first prints "ready" once it is connected.
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPages.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XDrawView.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/presentation/XPresentation2.hpp>
#include <com/sun/star/presentation/XPresentationSupplier.hpp>
#include <com/sun/star/presentation/XSlideShowController.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include "slidelink/file_url.h"
#include "slidelink/result_codes.h"
#include "slidelink/uno_connection.h"
#include "slidelink/uno_properties.h"
#include "slidelink/uno_text.h"

namespace quivan::slidelink {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// Returns at least one field, even for an empty line, which is why Answer and Run can read
// request[0] unchecked. Tabs side by side give empty fields: "close", two tabs and "a" make three.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t tab = line.find('\t', start);
        // Without a further tab the count is huge, and substr clips it to the end of the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// Carries out the requests on a connection that Run owns and that must outlive it. No deck is
// remembered between requests: each one looks its model up again by URL, so a deck closed in the
// meantime is reported as not open.
class Observer {
public:
    explicit Observer(UnoConnection& office) : office_(office) {}

    // A known verb with the wrong number of fields falls through to the unknown request answer.
    // Errors of the office are not caught here; they pass to Run, which makes an answer line of
    // them.
    std::string Answer(const std::vector<std::string>& request) {
        const std::string& verb = request[0];
        if (verb == "deck" && request.size() == 3)
            return Deck(request[1], request[2]);
        if (verb == "shown" && request.size() == 2)
            return std::to_string(Shown(Find(request[1])));
        if (verb == "page" && request.size() == 2)
            return std::to_string(Page(Find(request[1])));
        if (verb == "close" && request.size() == 2) {
            // Passing true hands over ownership: a listener that refuses the close becomes
            // responsible for closing the document later.
            Reference<css::util::XCloseable>(Find(request[1]), UNO_QUERY_THROW)->close(true);
            return "ok";
        }
        if (verb == "terminate") {
            office_.Desktop()->terminate();
            return "ok";
        }
        return "error unknown request";
    }

private:
    // Loads the flat file without a window, stores it as a presentation at the deck path, closes
    // it and opens the stored file normally. The second load matters twice: Find compares with the
    // deck's URL, and Page needs a controller with a view.
    std::string Deck(const std::string& flat, const std::string& deck) {
        Reference<css::lang::XComponent> document =
            office_.Desktop()->loadComponentFromURL(FromUtf8(FileUrlFromPath(flat)), "_blank", 0,
                                                    Properties({Property("Hidden", Any(true))}));
        // storeToURL writes a copy and leaves the loaded document tied to the flat file.
        Reference<css::frame::XStorable>(document, UNO_QUERY_THROW)
            ->storeToURL(FromUtf8(FileUrlFromPath(deck)),
                         Properties({Property("FilterName", Any(rtl::OUString("impress8")))}));
        Reference<css::util::XCloseable>(document, UNO_QUERY_THROW)->close(true);
        office_.Desktop()->loadComponentFromURL(FromUtf8(FileUrlFromPath(deck)), "_blank", 0,
                                                Properties({}));
        return "ok";
    }

    Reference<css::frame::XModel> Find(const std::string& deck) {
        // The same conversion built the URL when the deck was opened, so a plain comparison finds
        // it. A relative path is resolved against this process's working directory.
        const rtl::OUString url = FromUtf8(FileUrlFromPath(deck));
        Reference<css::container::XEnumeration> components =
            office_.Desktop()->getComponents()->createEnumeration();
        while (components->hasMoreElements()) {
            // A plain query leaves the reference empty for a component that is not a document
            // model, where the throwing form would end the search.
            Reference<css::frame::XModel> model(components->nextElement(), UNO_QUERY);
            if (model.is() && model->getURL() == url)
                return model;
        }
        throw css::uno::RuntimeException("no such deck is open");
    }

    // A show counts as displayed only if the presentation says it is running, a controller exists
    // and that controller is running as well; any other state gives -1. This covers the moments of
    // starting and ending, when not all three agree.
    static int Shown(const Reference<css::frame::XModel>& model) {
        Reference<css::presentation::XPresentation2> show(
            Reference<css::presentation::XPresentationSupplier>(model, UNO_QUERY_THROW)
                ->getPresentation(),
            UNO_QUERY_THROW);
        Reference<css::presentation::XSlideShowController> controller = show->getController();
        if (!show->isRunning() || !controller.is() || !controller->isRunning())
            return -1;
        return controller->getCurrentSlideIndex();
    }

    // The view hands out its current page as an object and not as a number, so the page is
    // searched for among the deck's pages. Reference comparison tests for the same object, not for
    // equal content. The first page gives 0, and a current page not in the list gives -1.
    static int Page(const Reference<css::frame::XModel>& model) {
        Reference<css::drawing::XDrawView> view(model->getCurrentController(), UNO_QUERY_THROW);
        Reference<css::drawing::XDrawPages> pages =
            Reference<css::drawing::XDrawPagesSupplier>(model, UNO_QUERY_THROW)->getDrawPages();
        const Reference<css::drawing::XDrawPage> current = view->getCurrentPage();
        for (sal_Int32 i = 0; i < pages->getCount(); ++i) {
            if (Reference<css::drawing::XDrawPage>(pages->getByIndex(i), UNO_QUERY) == current) {
                return i;
            }
        }
        return -1;
    }

    UnoConnection& office_;
};

// Connects, reports that on the first output line and then answers requests until input ends or
// the office has been told to terminate. ObserverProcess::Start takes the first line as its
// greeting, so nothing else may be printed before it.
int Run(const std::string& pipe) {
    UnoConnection office(pipe);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The office may still be starting, so a failed connection is tried again every 100 ms for up
    // to 30 seconds.
    while (office.Connect() != kSlideOk) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::cout << "error the office does not accept on " << pipe << std::endl;
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // std::endl also flushes. Output to a pipe is held back otherwise, and the parent would wait
    // for its line until the time limit.
    std::cout << "ready" << std::endl;
    Observer observer(office);
    std::string line;
    // Ends when the parent closes its end of the pipe, which is how ObserverProcess::Stop asks for
    // the exit.
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> request = SplitTabs(line);
        std::string answer;
        // UNO exceptions do not derive from std::exception, so both kinds need a handler. A failed
        // request still gives one answer line, and the loop goes on with the next.
        try {
            answer = observer.Answer(request);
        } catch (const css::uno::Exception& error) {
            answer = "error " + ToUtf8(error.Message);
        } catch (const std::exception& error) {
            answer = std::string("error ") + error.what();
        }
        std::cout << answer << std::endl;
        // Leaves the loop after the answer is out, even if the request failed, since the office
        // may be gone by then.
        if (request[0] == "terminate")
            break;
    }
    return 0;
}

}  // namespace
}  // namespace quivan::slidelink

int main(int argc, char** argv) {
    if (argc != 2) {
        // Usage goes to the error stream because standard output carries the line protocol. Exit
        // code 2 tells a wrong call from the 1 that Run returns when no office accepts.
        std::cerr << "usage: slidelink_office_observer <pipe name>\n";
        return 2;
    }
    return quivan::slidelink::Run(argv[1]);
}
