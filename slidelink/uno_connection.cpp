#include "slidelink/uno_connection.h"

#include <signal.h>

#include <cstdlib>
#include <utility>

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include "base/log.h"
#include "slidelink/office_pipe.h"
#include "slidelink/result_codes.h"
#include "slidelink/uno_text.h"

namespace quivan::slidelink {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

void DisposeQuietly(const Reference<css::uno::XInterface>& object) {
    Reference<css::lang::XComponent> component(object, UNO_QUERY);
    if (!component.is())
        return;
    try {
        component->dispose();
    } catch (const css::uno::Exception&) {
        // Already gone with the office; nothing is left to release.
    }
}

// The bridge's writer thread sends on the office's pipe without MSG_NOSIGNAL: an office that
// goes away would end the whole process with SIGPIPE. Unless the process handles the signal
// itself, it is ignored, and the send fails instead.
void IgnoreBrokenPipes() {
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0)
        return;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
        ::signal(SIGPIPE, SIG_IGN);
    }
}

}  // namespace

UnoConnection::UnoConnection(std::string pipe_name) : pipe_name_(std::move(pipe_name)) {}

UnoConnection::~UnoConnection() {
    Close();
}

bool UnoConnection::StartLocalRuntime() {
    if (local_context_.is())
        return true;
    IgnoreBrokenPipes();
    // The runtime finds its type and service registries through LibreOffice's fundamental
    // bootstrap file; unless told otherwise, name the one of the installed office. Without it
    // the office's types are missing and the first call into them crashes.
    if (std::getenv("URE_BOOTSTRAP") == nullptr) {
        rtl::Bootstrap::set("URE_BOOTSTRAP", "vnd.sun.star.pathname:" QUIVAN_LIBREOFFICE_PROGRAM_DIR
                                             "/fundamentalrc");
    }
    try {
        local_context_ = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception& error) {
        Log("slidelink: the UNO runtime did not start: %s", ToUtf8(error.Message).c_str());
        return false;
    }
    return local_context_.is();
}

int UnoConnection::Connect() {
    if (remote_context_.is())
        return kSlideOk;
    if (OfficePipeIsForeign(pipe_name_)) {
        Log("slidelink: the pipe %s belongs to another user; not connecting", pipe_name_.c_str());
        return kSlideOfficeGone;
    }
    if (!StartLocalRuntime())
        return kSlideInternalError;
    try {
        Reference<css::connection::XConnection> link =
            css::connection::Connector::create(local_context_)
                ->connect(FromUtf8("pipe,name=" + pipe_name_));
        bridge_ = css::bridge::BridgeFactory::create(local_context_)
                      ->createBridge(rtl::OUString(), "urp", link, nullptr);
        remote_context_.set(bridge_->getInstance("StarOffice.ComponentContext"), UNO_QUERY_THROW);
        return kSlideOk;
    } catch (const css::connection::NoConnectException&) {
        Disconnect();
        return kSlideOfficeGone;
    } catch (const css::uno::Exception& error) {
        Log("slidelink: connecting to the office failed: %s", ToUtf8(error.Message).c_str());
        Disconnect();
        return kSlideAutomationFailed;
    }
}

bool UnoConnection::CheckAlive() {
    if (!remote_context_.is())
        return false;
    try {
        if (remote_context_->getServiceManager().is())
            return true;
    } catch (const css::uno::Exception&) {
    }
    Disconnect();
    return false;
}

Reference<css::frame::XDesktop2> UnoConnection::Desktop() const {
    return css::frame::Desktop::create(remote_context_);
}

void UnoConnection::Disconnect() {
    remote_context_.clear();
    DisposeQuietly(bridge_);
    bridge_.clear();
}

void UnoConnection::Close() {
    Disconnect();
    DisposeQuietly(local_context_);
    local_context_.clear();
}

}  // namespace quivan::slidelink
