#include "tools/phone/files_command.h"

#include <cstdio>
#include <ctime>
#include <fstream>

#include "base/utf16.h"
#include "tools/phone/feature_client.h"

namespace quivan::phone {

namespace {

const char kFilesUsage[] =
    "usage: quivan-phone [options] files ls PATH | get PATH OUT | rm PATH | mv FROM TO\n"
    "       quivan-phone [options] paste TEXT...\n"
    "  (the phone must have been admitted; \"\\\" lists the host's drives)\n";

int Usage(const char* problem) {
    std::fprintf(stderr, "quivan-phone: %s\n%s", problem, kFilesUsage);
    return 2;
}

bool Open(FeatureClient& client) {
    std::string error;
    if (client.Open(&error))
        return true;
    std::fprintf(stderr, "quivan-phone: %s\n", error.c_str());
    return false;
}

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

int Get(FeatureClient& client, const std::string& path, const std::string& out_path) {
    std::ofstream out(out_path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "quivan-phone: cannot write %s\n", out_path.c_str());
        return 1;
    }
    auto result = client.Fetch(Utf8ToUtf16(path), [&](const uint8_t* bytes, size_t count) {
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
        return static_cast<bool>(out);
    });
    out.close();
    if (!result) {
        std::fprintf(stderr, "quivan-phone: no answer to the fetch\n");
        return 1;
    }
    std::printf("%llu of %llu bytes written to %s\n",
                static_cast<unsigned long long>(result->received),
                static_cast<unsigned long long>(result->announced), out_path.c_str());
    return result->received == result->announced && out ? 0 : 1;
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
        return Usage("files needs ls, get, rm or mv");
    const std::string& verb = words[0];
    const size_t arguments = words.size() - 1;
    const bool known = (verb == "ls" && arguments == 1) || (verb == "get" && arguments == 2) ||
                       (verb == "rm" && arguments == 1) || (verb == "mv" && arguments == 2);
    if (!known)
        return Usage(("wrong arguments for files " + verb).c_str());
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
        return Usage("paste needs a text");
    std::string text;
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
