/*
 * Runs the file and paste commands, each over a feature connection that lasts for that one
 * command. The words are checked before the connection is opened, so a mistyped command sends the
 * host nothing. Paths and text go out as UTF-16, and names come back to UTF-8 for printing. A
 * small function for each verb turns the client's outcome into a printed line and an exit code; a
 * download also passes through DownloadFile, which holds it back until Get has checked it.
 */
#include "tools/phone/files_command.h"

#include <cstdio>
#include <ctime>
#include <optional>

#include "base/utf16.h"
#include "tools/phone/command_line.h"
#include "tools/phone/download_file.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/transfer_progress.h"

namespace quivan::phone {

namespace {

bool Open(FeatureClient& client) {
    std::string error;
    // Uses the client's default command, the file browser, for paste as well.
    if (client.Open(&error))
        return true;
    std::fprintf(stderr, "quivan-phone: %s\n", error.c_str());
    return false;
}

// Seconds since 1970 shown in UTC, so the output does not depend on this machine's time zone:
// 86400 gives "1970-01-02 00:00:00".
std::string Time(uint32_t seconds) {
    std::time_t time = seconds;
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

void PrintEntry(const ListingEntry& entry) {
    std::string name = Utf16ToUtf8(entry.name);
    // Drives are sorted out first because the record's fields are shared: for a drive they hold
    // its type and its free and total MiB, for other entries the attributes and the size.
    if (entry.IsDrive()) {
        std::printf("drive  type %u  %10u MiB free  %10u MiB total  %s\n", entry.type_or_attributes,
                    entry.high_or_free, entry.low_or_total, name.c_str());
        return;
    }
    std::printf("%s 0x%08x %14llu  %s  %s\n", entry.IsFolder() ? "d" : "-",
                entry.type_or_attributes, static_cast<unsigned long long>(entry.Size()),
                Time(entry.write_time).c_str(), name.c_str());
}

int List(FeatureClient& client, const std::string& path) {
    auto entries = client.List(Utf8ToUtf16(path));
    if (!entries) {
        std::fprintf(stderr, "quivan-phone: the listing did not come whole\n");
        return 1;
    }
    for (const auto& entry : *entries)
        PrintEntry(entry);
    std::printf("%zu entries\n", entries->size());
    return 0;
}

// Whether the listing of path's folder shows path as an empty file.
bool ListedAsEmptyFile(FeatureClient& client, const std::string& path) {
    // Either kind of separator counts, as the host may use both. A path without one, or with
    // nothing after it, has no name to look for and gives false.
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos || separator + 1 == path.size())
        return false;
    std::string folder = path.substr(0, separator);
    // A drive's or the root's own folder keeps its separator ("/", "C:\\").
    if (folder.empty() || folder.back() == ':')
        folder = path.substr(0, separator + 1);
    const std::u16string name = Utf8ToUtf16(path.substr(separator + 1));
    // Asked on the same connection. Get comes here only after a fetch of 0 bytes, so nothing of
    // that answer is left unread.
    auto entries = client.List(Utf8ToUtf16(folder));
    if (!entries)
        return false;
    for (const auto& entry : *entries) {
        // The name must match the listing's exactly, letter case included; otherwise Get keeps
        // nothing.
        if (entry.name == name && !entry.IsDrive() && !entry.IsFolder() && entry.Size() == 0)
            return true;
    }
    return false;
}

int Get(FeatureClient& client, const std::string& path, const std::string& out_path) {
    // Opened before the fetch, so that an unwritable target fails before the host sends anything.
    // On each early return below the destructor removes the temporary file.
    DownloadFile out;
    std::string error;
    if (!out.Open(out_path, &error)) {
        std::fprintf(stderr, "quivan-phone: %s\n", error.c_str());
        return 1;
    }
    // Empty until the size is known. Fetch calls the second callback before the first write, so
    // the write callback can use progress without a check; that order must stay.
    std::optional<TransferProgress> progress;
    uint64_t received = 0;
    auto result = client.Fetch(
        Utf8ToUtf16(path),
        [&](const uint8_t* bytes, size_t count) {
            received += count;
            progress->Update(received);
            return out.Write(bytes, count);
        },
        [&](uint64_t announced) { progress.emplace(announced); });
    if (progress)
        progress->Finish();
    if (!result) {
        std::fprintf(stderr, "quivan-phone: no answer to the fetch\n");
        return 1;
    }
    const auto announced = static_cast<unsigned long long>(result->announced);
    // Checked before the byte counts. A failed write also stops the fetch, so it would be reported
    // as a broken transfer, or be missed when the last piece failed and the count is complete.
    if (!out.Error().empty()) {
        std::fprintf(stderr, "quivan-phone: %s\n", out.Error().c_str());
        return 1;
    }
    if (result->received < result->announced) {
        std::fprintf(stderr, "quivan-phone: %s after %llu of %llu bytes; nothing written\n",
                     result->ended ? "the host ended the transfer"
                                   : "the transfer broke off (no data within 5 s, or the "
                                     "connection failed)",
                     static_cast<unsigned long long>(result->received), announced);
        return 1;
    }
    // The host announces 0 bytes for a file it cannot open as well as for an empty one: only
    // the listing tells them apart.
    if (result->announced == 0) {
        if (!ListedAsEmptyFile(client, path)) {
            std::fprintf(stderr,
                         "quivan-phone: the host announced 0 bytes for %s: the file may be "
                         "missing or unreadable; nothing written\n",
                         path.c_str());
            return 1;
        }
        std::fprintf(stderr,
                     "quivan-phone: the host announced 0 bytes for %s and lists it as an empty "
                     "file; a file that is unreadable or tells no size (as under /proc) comes as "
                     "0 bytes too\n",
                     path.c_str());
    }
    // Closing or renaming can still fail, so success is printed only after this.
    if (!out.Keep(&error)) {
        std::fprintf(stderr, "quivan-phone: %s\n", error.c_str());
        return 1;
    }
    std::printf("%llu of %llu bytes written to %s\n",
                static_cast<unsigned long long>(result->received), announced, out_path.c_str());
    return 0;
}

int Status(const std::optional<bool>& done, const char* what) {
    if (!done) {
        std::fprintf(stderr, "quivan-phone: no answer\n");
        return 1;
    }
    std::printf("%s\n", *done ? what : "failed");
    return *done ? 0 : 1;
}

}  // namespace

int RunFilesCommand(PhoneClient& phone, const std::vector<std::string>& words) {
    if (words.empty())
        return UsageError("files needs ls, get, rm or mv");
    const std::string& verb = words[0];
    const size_t arguments = words.size() - 1;
    // Verb and count are tested together, so an unknown verb and a missing argument end in the
    // same message, and words[1] and words[2] are there for the verbs that read them below.
    const bool known = (verb == "ls" && arguments == 1) || (verb == "get" && arguments == 2) ||
                       (verb == "rm" && arguments == 1) || (verb == "mv" && arguments == 2);
    if (!known)
        return UsageError("wrong arguments for files " + verb);
    FeatureClient client(phone);
    if (!Open(client))
        return 1;
    if (verb == "ls")
        return List(client, words[1]);
    if (verb == "get")
        return Get(client, words[1], words[2]);
    if (verb == "rm")
        return Status(client.Delete(Utf8ToUtf16(words[1])), "deleted");
    return Status(client.Rename(Utf8ToUtf16(words[1]), Utf8ToUtf16(words[2])), "renamed");
}

int RunPasteCommand(PhoneClient& phone, const std::vector<std::string>& words) {
    if (words.empty())
        return UsageError("paste needs a text");
    std::string text;
    // Single spaces join the words again: paste a b sends "a b". Wider gaps last only inside one
    // quoted word.
    for (const auto& word : words)
        text += (text.empty() ? "" : " ") + word;
    FeatureClient client(phone);
    if (!Open(client))
        return 1;
    std::u16string wide = Utf8ToUtf16(text);
    if (!client.PasteText(wide)) {
        std::fprintf(stderr, "quivan-phone: the text could not be sent\n");
        return 1;
    }
    std::printf("sent %zu characters to paste\n", wide.size());
    return 0;
}

}  // namespace quivan::phone
