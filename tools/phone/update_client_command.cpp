/*
 * Holds two separate commands. The first tells the host an OS text, asks it to start its update
 * server, then fetches a package over a new TCP connection: a size first, then the bytes, which go
 * through a DownloadFile that is kept only when the count matches. The second loads the QR library
 * at run time, has it make a bitmap of a text and writes that as a PNG. Both return 0 when done
 * and report failures through Fail or a message of their own.
 */
#include "tools/phone/update_client_command.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "base/png_writer.h"
#include "base/shared_library.h"
#include "base/socket.h"
#include "protocol/client_update.h"
#include "protocol/command_packet.h"
#include "protocol/link_kind.h"
#include "protocol/reply_bytes.h"
#include "qrforge/qrforge_api.h"
#include "tools/phone/command_line.h"
#include "tools/phone/download_file.h"
#include "tools/phone/transfer_progress.h"

namespace quivan::phone {

namespace {

int Fail(const char* text) {
    std::fprintf(stderr, "quivan-phone: %s\n", text);
    return 1;
}

// Reads until count bytes arrived or the stream ends; false on an early end.
bool ReceiveExactly(Socket& socket, uint8_t* buffer, size_t count) {
    size_t done = 0;
    while (done < count) {
        // A stream may hand over fewer bytes than asked for, so each call continues where the last
        // one stopped.
        int n = socket.Receive(buffer + done, count - done);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

int RunUpdateClientCommand(PhoneClient& phone, const std::vector<std::string>& words,
                           std::chrono::milliseconds timeout) {
    // Tests for a leading "--", so that a forgotten file name does not create a file called --os.
    if (words.empty() || words[0].rfind("--", 0) == 0)
        return UsageError("update-client needs the file to write the package to");
    std::string os = "Android (quivan-phone)";
    if (words.size() == 3 && words[1] == "--os") {
        os = words[2];
    } else if (words.size() != 1) {
        return UsageError("update-client takes one file and --os TEXT");
    }
    // Only the arrival of a reply counts here; its bytes are not looked at.
    auto stored = phone.Ask(MakeTextCommand(kCmdClientOsText, os), timeout);
    if (!stored)
        return Fail("the host did not answer the OS text");

    auto announced =
        phone.Ask(SerializeLinkCommand(kCmdStartUpdateServer, kLinkWifiDatagram), timeout);
    // The reply must be this one byte and nothing more.
    if (!announced || announced->bytes != std::vector<uint8_t>{kReplyUpdateServerListening}) {
        return Fail("the host did not announce its update server");
    }
    Socket connection;
    // A failed connect right after the announcement is not final: up to 51 tries with 20 ms
    // between them, about a second of pauses, each on a fresh socket.
    for (int attempt = 0;; ++attempt) {
        connection = Socket::Tcp();
        if (connection.Connect(phone.Options().host_address, phone.Options().port) == 0)
            break;
        if (attempt == 50)
            return Fail("cannot connect to the host's update server");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Set before the first receive, so it covers the size as well as the package.
    connection.SetReceiveTimeout(std::chrono::seconds(30));
    connection.Send(kUpdateRequestText, std::strlen(kUpdateRequestText));
    uint8_t size_bytes[kPackageSizeBytes];
    if (!ReceiveExactly(connection, size_bytes, sizeof size_bytes)) {
        return Fail("the host closed the connection without a package");
    }
    const uint64_t size = ParsePackageSize(size_bytes);
    DownloadFile out;
    std::string error;
    if (!out.Open(words[0], &error))
        return Fail(error.c_str());
    TransferProgress progress(size);
    std::vector<uint8_t> buffer(65536);
    uint64_t received = 0;
    // A size of 0 skips the loop and still counts as complete. Each read asks for a full buffer,
    // not for the rest, so bytes beyond the package push received past size and fail the check
    // below.
    while (received < size) {
        int n = connection.Receive(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        if (!out.Write(buffer.data(), static_cast<size_t>(n)))
            break;
        received += static_cast<uint64_t>(n);
        progress.Update(received);
    }
    // Ends the progress line first, so that an error message starts on a line of its own.
    progress.Finish();
    // Tested before the count, because a failed write also leaves received short and would
    // otherwise be reported as a download that ended early.
    if (!out.Error().empty())
        return Fail(out.Error().c_str());
    if (received != size) {
        std::fprintf(
            stderr, "quivan-phone: the download ended after %llu of %llu bytes; nothing written\n",
            static_cast<unsigned long long>(received), static_cast<unsigned long long>(size));
        return 1;
    }
    if (!out.Keep(&error))
        return Fail(error.c_str());
    std::printf("received the %llu-byte package into %s\n", static_cast<unsigned long long>(size),
                words[0].c_str());
    return 0;
}

int RunQrCommand(const std::vector<std::string>& words) {
    if (words.size() != 2)
        return UsageError("qr needs TEXT and OUT.png");
    // Declared before the function pointers and the bitmap that come out of it, so that it
    // outlives their use.
    SharedLibrary library;
    if (!library.Load(SharedLibrary::BesideProgram(qr::kQrforgeLibraryName))) {
        return Fail(("cannot load qrforge: " + library.Error()).c_str());
    }
    auto* generate = library.FindFunction<qr::GenQRCode2BitmapFunction>(qr::kGenQRCode2BitmapName);
    auto* release = library.FindFunction<qr::FreeQRCodeBitmapFunction>(qr::kFreeQRCodeBitmapName);
    if (!generate || !release)
        return Fail("qrforge lacks its exports");
    const std::string& text = words[0];
    MonoBitmap* bitmap =
        generate(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()));
    if (!bitmap)
        return Fail("the text is too long for a QR code");
    bool written = WriteGreyPng(words[1], bitmap->Width(), bitmap->Height(), bitmap->Pixels(),
                                bitmap->Stride());
    std::printf("%dx%d QR code of %zu bytes%s %s\n", bitmap->Width(), bitmap->Height(), text.size(),
                written ? " written to" : ": cannot write", words[1].c_str());
    // The bitmap goes back through the library that made it, and only after the message above has
    // read its width and height.
    release(bitmap);
    return written ? 0 : 1;
}

}  // namespace quivan::phone
