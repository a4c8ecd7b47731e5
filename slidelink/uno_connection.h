// UnoConnection: the library's link to a running LibreOffice over UNO. It starts the local UNO
// runtime, connects to the office's named pipe with a URP bridge and hands out the office's
// component context. Nothing of it is shared between threads.
#pragma once

#include <string>

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/Reference.hxx>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace quivan::slidelink {

class UnoConnection {
public:
    explicit UnoConnection(std::string pipe_name);
    ~UnoConnection();
    UnoConnection(const UnoConnection&) = delete;
    UnoConnection& operator=(const UnoConnection&) = delete;

    // Connects when not connected: kSlideOk; kSlideOfficeGone when no office listens on the
    // pipe or the pipe belongs to another user; another failure code otherwise.
    int Connect();
    bool IsConnected() const { return remote_context_.is(); }
    // Asks the office for a sign of life; when it has gone the connection is dropped.
    bool CheckAlive();
    // The office's component context and desktop; only while connected.
    const css::uno::Reference<css::uno::XComponentContext>& RemoteContext() const {
        return remote_context_;
    }
    css::uno::Reference<css::frame::XDesktop2> Desktop() const;
    // Closes the bridge (its threads end with it); the local runtime stays for a reconnect.
    void Disconnect();
    // Closes the bridge and shuts the local runtime down.
    void Close();

    const std::string& PipeName() const { return pipe_name_; }

private:
    bool StartLocalRuntime();

    std::string pipe_name_;
    css::uno::Reference<css::uno::XComponentContext> local_context_;
    css::uno::Reference<css::bridge::XBridge> bridge_;
    css::uno::Reference<css::uno::XComponentContext> remote_context_;
};

}  // namespace quivan::slidelink
