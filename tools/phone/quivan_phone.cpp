// quivan-phone: talks to a Quivan host as a phone does, from the command line.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "protocol/admission_result.h"
#include "protocol/command_codes.h"
#include "protocol/discovery.h"
#include "protocol/reply_bytes.h"
#include "tools/phone/files_command.h"
#include "tools/phone/input_command.h"
#include "tools/phone/phone_client.h"
#include "tools/phone/screen_command.h"
#include "tools/phone/slides_command.h"
#include "tools/phone/update_client_command.h"
#include "tools/phone/video_command.h"

namespace {

using namespace quivan;
using namespace quivan::phone;
using std::chrono::milliseconds;

const char kUsage[] =
    "usage: quivan-phone [--host ADDRESS] [--bind ADDRESS] [--port N] [--timeout MS] COMMAND\n"
    "commands:\n"
    "  discover                 ask every host on the network (or --host) to answer\n"
    "  ping                     send a ping and wait for its answer\n"
    "  hello NAME OS VERSION    tell the host who this phone is (NAME may hold a space:\n"
    "                           \"Google Pixel\" is make and model)\n"
    "  connect [--password P] [--id HEX16] [--name N]\n"
    "                           ask to be admitted; prints the answer and its meaning (a\n"
    "                           confirmation on the host is waited for)\n"
    "  raw HEX                  send one packet given as hex bytes, print what comes back\n"
    "  update-client OUT [--os TEXT]\n"
    "                           download the phone app the host offers into OUT\n"
    "  qr TEXT OUT.png          draw TEXT as a QR code (with the host's qrforge library)\n"
    "  files ls PATH | get PATH OUT | rm PATH | mv FROM TO\n"
    "                           browse the host's files over the feature connection\n"
    "  paste TEXT               put TEXT on the host's clipboard and paste it\n"
    "options:\n"
    "  --host ADDRESS   the host (default 127.0.0.1; discover defaults to 255.255.255.255)\n"
    "  --bind ADDRESS   this phone's own address (default: any; 127.0.0.2 when the host\n"
    "                   is on this machine), e.g. 127.0.0.3 for a second phone\n"
    "  --port N         the host's command port, where answers come back too (28451)\n"
    "  --timeout MS     how long to wait for answers (default 1000)\n";

int Usage(const char* problem) {
    if (problem)
        std::fprintf(stderr, "quivan-phone: %s\n", problem);
    std::fputs(kUsage, stderr);
    std::fputs(kInputCommandUsage, stderr);
    std::fputs(kScreenCommandUsage, stderr);
    std::fputs(kVideoCommandUsage, stderr);
    std::fputs(kSlidesCommandUsage, stderr);
    return 2;
}

void PrintDatagram(const Datagram& datagram) {
    std::printf("%s: %s\n", FormatIpv4(datagram.from).c_str(), FormatHex(datagram.bytes).c_str());
}

// Prints every answer that arrives within the time; the count of answers.
int PrintAnswers(PhoneClient& phone, milliseconds timeout) {
    int count = 0;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        auto datagram = phone.Receive(left);
        if (!datagram)
            break;
        PrintDatagram(*datagram);
        ++count;
    }
    return count;
}

bool AskText(PhoneClient& phone, uint8_t code, const std::string& text, milliseconds timeout) {
    auto answer = phone.Ask(MakeTextCommand(code, text), timeout);
    if (!answer || answer->bytes != std::vector<uint8_t>{kReplyTextStored}) {
        std::fprintf(stderr, "quivan-phone: no answer to text command %u\n", code);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PhoneOptions options;
    bool host_given = false;
    bool bind_given = false;
    milliseconds timeout(1000);
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        std::string option = argv[i];
        if (option == "--help")
            return Usage(nullptr), 0;
        if (i + 1 >= argc)
            return Usage(("missing value after " + option).c_str());
        std::string value = argv[++i];
        if (option == "--host" || option == "--bind") {
            auto address = ParseIpv4(value);
            if (!address)
                return Usage(("not an IPv4 address: " + value).c_str());
            (option == "--host" ? options.host_address : options.bind_address) = *address;
            host_given = host_given || option == "--host";
            bind_given = bind_given || option == "--bind";
        } else if (option == "--port") {
            int port = std::atoi(value.c_str());
            if (port < 1 || port > 65535)
                return Usage("--port needs 1 to 65535");
            options.port = static_cast<uint16_t>(port);
        } else if (option == "--timeout") {
            timeout = milliseconds(std::atoi(value.c_str()));
        } else {
            return Usage(("unknown option " + option).c_str());
        }
    }
    if (i >= argc)
        return Usage("no command");
    std::string command = argv[i++];
    std::vector<std::string> words(argv + i, argv + argc);

    if (command == "qr")
        return RunQrCommand(words);
    if (command == "discover" && !host_given)
        options.host_address = 0xFFFFFFFF;
    if (!bind_given && (options.host_address >> 24) == 127) {
        // A phone on the host's own machine needs an address of its own, or the host's
        // command socket and the phone's reply socket would share one address and port.
        options.bind_address = options.host_address == MakeIpv4(127, 0, 0, 2)
                                   ? MakeIpv4(127, 0, 0, 3)
                                   : MakeIpv4(127, 0, 0, 2);
    }
    PhoneClient phone(options);
    std::string error;
    if (!phone.Open(&error)) {
        std::fprintf(stderr, "quivan-phone: %s\n", error.c_str());
        return 1;
    }

    if (command == "discover" && words.empty()) {
        uint8_t id[8];
        std::random_device random;
        for (auto& byte : id)
            byte = static_cast<uint8_t>(random());
        phone.Send(MakeDiscovery(id));
        int hosts = 0;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (auto datagram = phone.Receive(std::chrono::duration_cast<milliseconds>(
                   deadline - std::chrono::steady_clock::now()))) {
            auto answer = ParseDiscoveryReply(datagram->bytes);
            if (!answer)
                continue;
            std::printf("%s: \"%s\", policy %u (%s)\n", FormatIpv4(datagram->from).c_str(),
                        answer->host_name.c_str(), answer->policy,
                        ConnectionPolicyText(answer->policy));
            ++hosts;
        }
        if (hosts == 0)
            std::fprintf(stderr, "quivan-phone: no host answered\n");
        return hosts > 0 ? 0 : 1;
    }
    if (command == "connect") {
        std::optional<std::string> password;
        std::string name = "quivan-phone";
        uint8_t id[8] = {'q', 'u', 'i', 'v', 'a', 'n', 0, 1};
        for (size_t w = 0; w < words.size(); w += 2) {
            if (w + 1 >= words.size())
                return Usage(("missing value after " + words[w]).c_str());
            const std::string& value = words[w + 1];
            if (words[w] == "--password") {
                password = value;
            } else if (words[w] == "--name") {
                name = value;
            } else if (words[w] == "--id") {
                auto bytes = ParseHex(value);
                if (!bytes || bytes->size() != 8)
                    return Usage("--id needs 16 hex digits");
                std::memcpy(id, bytes->data(), 8);
            } else {
                return Usage(("unknown connect option " + words[w]).c_str());
            }
        }
        auto answer =
            phone.Ask(MakeAdmissionRequest(id, name, "1.0", "quivan-phone", password), timeout);
        while (answer && answer->bytes.size() == 1 && IsInterimAdmissionResult(answer->bytes[0])) {
            std::printf("%u %s\n", answer->bytes[0], AdmissionResultText(answer->bytes[0]));
            std::fflush(stdout);
            answer = phone.Receive(std::chrono::minutes(5));  // the user decides
        }
        if (!answer || answer->bytes.size() != 1) {
            std::fprintf(stderr, "quivan-phone: no answer to the admission request\n");
            return 1;
        }
        uint8_t result = answer->bytes[0];
        std::printf("%u %s\n", result, AdmissionResultText(result));
        return result == kAdmitted ? 0 : 1;
    }
    if (command == "ping" && words.empty()) {
        auto start = std::chrono::steady_clock::now();
        auto answer = phone.Ask(MakePing(), timeout);
        if (!answer || answer->bytes != std::vector<uint8_t>{kReplyPing}) {
            std::fprintf(stderr, "quivan-phone: no answer to the ping\n");
            return 1;
        }
        auto took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        std::printf("answer 01 from %s in %.3f ms\n", FormatIpv4(answer->from).c_str(),
                    took.count());
        return 0;
    }
    if (command == "hello" && words.size() == 3) {
        std::string make = words[0], model;
        if (auto space = make.find(' '); space != std::string::npos) {
            model = make.substr(space + 1);
            make.resize(space);
        }
        bool ok = AskText(phone, kCmdNameText0, model, timeout) &&
                  AskText(phone, kCmdNameText1, make, timeout) &&
                  AskText(phone, kCmdClientOsText, words[1], timeout);
        if (!ok)
            return 1;
        phone.Send(MakeTextCommand(kCmdClientVersionText, words[2]));
        std::printf("host knows this phone as \"%s\" (%s, version %s)\n", words[0].c_str(),
                    words[1].c_str(), words[2].c_str());
        // A host with a newer phone app says so.
        PrintAnswers(phone, timeout);
        return 0;
    }
    if (command == "raw" && words.size() >= 1) {
        std::string hex;
        for (const auto& word : words)
            hex += word + " ";
        auto bytes = ParseHex(hex);
        if (!bytes || bytes->empty())
            return Usage("raw needs hex bytes, e.g. raw 08");
        if (!phone.Send(*bytes)) {
            std::fprintf(stderr, "quivan-phone: send failed\n");
            return 1;
        }
        PrintAnswers(phone, timeout);
        return 0;
    }
    if (command == "files")
        return RunFilesCommand(phone, words);
    if (command == "paste")
        return RunPasteCommand(phone, words);
    if (command == "update-client")
        return RunUpdateClientCommand(phone, words, timeout);
    if (int result = RunInputCommand(phone, command, words); result >= 0)
        return result;
    if (command == "screen")
        return RunScreenCommand(phone, words);
    if (command == "video")
        return RunVideoCommand(phone, words);
    if (command == "slides")
        return RunSlidesCommand(phone, words);
    return Usage(("unknown command or wrong arguments: " + command).c_str());
}
