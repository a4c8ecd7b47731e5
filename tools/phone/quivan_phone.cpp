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
#include "tools/phone/command_line.h"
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

// Adjacent literals join into one string, so each line carries its own newline. The host address
// and port quoted here repeat the defaults of PhoneOptions and have to be changed together with
// them.
const char kUsage[] =
    "usage: quivan-phone [options] COMMAND [ARGUMENTS] [options]\n"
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
    "                           browse the host's files over the feature connection (\"\\\"\n"
    "                           lists the host's drives); OUT is written only once the\n"
    "                           whole file came\n"
    "  paste TEXT               put TEXT on the host's clipboard and paste it\n"
    "options, before or after the command (after \"--\" every word is an argument):\n"
    "  --host ADDRESS   the host (default 127.0.0.1; discover defaults to 255.255.255.255)\n"
    "  --bind ADDRESS   this phone's own address (default: any; 127.0.0.2 when the host\n"
    "                   is on this machine), e.g. 127.0.0.3 for a second phone\n"
    "  --port N         the host's command port, where answers come back too (28451; a\n"
    "                   host started with --port-base N is reached with --port N)\n"
    "  --timeout MS     how long to wait for answers (default 1000)\n"
    "  --yes            send system 4, 5 and 6 (restart, power off, shut down) unasked\n"
    "  --help, -h       this text\n";

// Kept apart from kUsage so that the usage texts of the other command groups can be printed
// between the two.
const char kUsageEnd[] =
    "files get, update-client and video show their progress on a terminal (standard error).\n"
    "exit code: 0 done, 1 failed or no answer, 2 a wrong command line\n";

void PrintUsage() {
    std::fputs(kUsage, stdout);
    std::fputs(kInputCommandUsage, stdout);
    std::fputs(kScreenCommandUsage, stdout);
    std::fputs(kVideoCommandUsage, stdout);
    std::fputs(kSlidesCommandUsage, stdout);
    std::fputs(kUsageEnd, stdout);
}

// Returns 1, the exit code for failure, so a command can report and leave in one statement. With
// `to` null the message ends after the time; otherwise it goes on, as in "no answer within 1000 ms
// to the admission request".
int NoAnswer(milliseconds timeout, const char* to = nullptr) {
    std::fprintf(stderr, "quivan-phone: no answer within %lld ms%s%s\n",
                 static_cast<long long>(timeout.count()), to ? " to " : "", to ? to : "");
    return 1;
}

void PrintDatagram(const Datagram& datagram) {
    std::printf("%s: %s\n", FormatIpv4(datagram.from).c_str(), FormatHex(datagram.bytes).c_str());
}

// Prints every answer that arrives within the time; the count of answers.
int PrintAnswers(PhoneClient& phone, milliseconds timeout) {
    // The deadline is fixed once, so a steady stream of datagrams cannot prolong the wait: with
    // 1000 ms allowed and an answer after 300 ms, the next receive gets at most 700 ms. The steady
    // clock keeps this right when the system time is changed.
    int count = 0;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        // The cast drops fractions, so less than one millisecond left counts as none. Checking
        // here matters because Receive would raise zero to 1 ms and keep listening.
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

// Sends one text command and takes the first datagram that arrives as its answer. Success needs
// that datagram to be exactly the one byte kReplyTextStored; silence, another byte or a longer
// reply is reported as no answer and gives false.
bool AskText(PhoneClient& phone, uint8_t code, const std::string& text, milliseconds timeout) {
    auto answer = phone.Ask(MakeTextCommand(code, text), timeout);
    if (!answer || answer->bytes != std::vector<uint8_t>{kReplyTextStored}) {
        NoAnswer(timeout, ("text command " + std::to_string(code)).c_str());
        return false;
    }
    return true;
}

// The first datagram within the time that is the answer wanted; others are passed over.
std::optional<Datagram> AwaitAnswer(PhoneClient& phone, const std::vector<uint8_t>& wanted,
                                    milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        auto datagram = phone.Receive(left);
        // Leaves the loop in two cases: the receive ended empty, which hands the caller nothing,
        // or the bytes match exactly. Any other datagram uses up part of the time and the loop
        // waits for the rest.
        if (!datagram || datagram->bytes == wanted)
            return datagram;
    }
}

}  // namespace

// Parses the words, picks the addresses, opens one PhoneClient and hands it to the command that
// matches, whose result becomes the exit code. Commands are tried in turn, so an unknown name
// falls through to the last line.
int main(int argc, char** argv) {
    CommandLine line;
    std::string problem;
    if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), &line, &problem))
        return UsageError(problem);
    if (line.help) {
        PrintUsage();
        return 0;
    }
    const std::string& command = line.command;
    const std::vector<std::string>& words = line.words;
    const milliseconds timeout = line.timeout;
    // A copy, because the addresses may still be replaced below by defaults that depend on the
    // command and the host.
    PhoneOptions options = line.phone;
    // These argument counts are checked before the socket is opened, so a wrong command line is
    // reported even when the port cannot be bound. The hello and raw branches rely on it when they
    // read their words.
    if ((command == "discover" || command == "ping") && !words.empty())
        return UsageError(command + " takes no arguments");
    if (command == "hello" && words.size() != 3)
        return UsageError("hello needs NAME, OS and VERSION");
    if (command == "raw" && words.empty())
        return UsageError("raw needs hex bytes, e.g. raw 08");

    // Drawing a QR code needs no host, so it runs before an address is chosen or a port bound.
    if (command == "qr")
        return RunQrCommand(words);
    if (command == "discover" && !line.host_given)
        options.host_address = 0xFFFFFFFF;
    if (!line.bind_given && (options.host_address >> 24) == 127) {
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

    if (command == "discover") {
        // Discovery uses a fresh random id on each run, unlike connect, whose id stays the same
        // unless --id is given.
        uint8_t id[8];
        std::random_device random;
        for (auto& byte : id)
            byte = static_cast<uint8_t>(random());
        phone.Send(MakeDiscovery(id));
        int hosts = 0;
        auto deadline = std::chrono::steady_clock::now() + timeout;
        // Several hosts may answer one request, so replies are collected until a receive comes
        // back empty. Each wait gets only what is left of the timeout; once that is used up,
        // Receive still listens for 1 ms.
        while (auto datagram = phone.Receive(std::chrono::duration_cast<milliseconds>(
                   deadline - std::chrono::steady_clock::now()))) {
            auto answer = ParseDiscoveryReply(datagram->bytes);
            // Datagrams that do not parse as a discovery reply are passed over and not counted as
            // hosts.
            if (!answer)
                continue;
            std::printf("%s: \"%s\", policy %u (%s)\n", FormatIpv4(datagram->from).c_str(),
                        answer->host_name.c_str(), answer->policy,
                        ConnectionPolicyText(answer->policy));
            ++hosts;
        }
        if (hosts == 0) {
            std::fprintf(stderr, "quivan-phone: no host answered within %lld ms\n",
                         static_cast<long long>(timeout.count()));
        }
        return hosts > 0 ? 0 : 1;
    }
    if (command == "connect") {
        std::optional<std::string> password;
        std::string name = "quivan-phone";
        // A fixed default, so repeated runs present the same phone id. A second phone needs its
        // own through --id.
        uint8_t id[8] = {'q', 'u', 'i', 'v', 'a', 'n', 0, 1};
        // Words are taken in pairs of option and value, hence the step of two. A value is not
        // examined for dashes, so a password may itself begin with "--". When an option is
        // repeated, the last one wins.
        for (size_t w = 0; w < words.size(); w += 2) {
            if (words[w].rfind("--", 0) != 0)
                return UsageError("connect takes no arguments");
            if (w + 1 >= words.size())
                return UsageError("missing value after " + words[w]);
            const std::string& value = words[w + 1];
            if (words[w] == "--password") {
                password = value;
            } else if (words[w] == "--name") {
                name = value;
            } else if (words[w] == "--id") {
                auto bytes = ParseHex(value);
                // The length is checked before the copy because exactly 8 bytes are read. ParseHex
                // also takes separators, so "01:02:03:04:05:06:07:08" works as well as 16 digits
                // in a row.
                if (!bytes || bytes->size() != 8)
                    return UsageError("--id needs 16 hex digits");
                std::memcpy(id, bytes->data(), 8);
            } else {
                return UsageError("unknown option " + words[w]);
            }
        }
        // The password stays empty when --password is missing, which selects the request without
        // one; an empty value given on the command line still counts as a password.
        auto answer =
            phone.Ask(MakeAdmissionRequest(id, name, "1.0", "quivan-phone", password), timeout);
        // The host may send interim results before the final one. Each is printed and followed by
        // another receive; the loop ends with a final result, a reply that is not a single byte,
        // or no reply.
        while (answer && answer->bytes.size() == 1 && IsInterimAdmissionResult(answer->bytes[0])) {
            std::printf("%u %s\n", answer->bytes[0], AdmissionResultText(answer->bytes[0]));
            // When the output goes to a pipe it is buffered, and the interim result would
            // otherwise not show until the long wait was over.
            std::fflush(stdout);
            answer = phone.Receive(std::chrono::minutes(5));  // the user decides
        }
        if (!answer || answer->bytes.size() != 1)
            return NoAnswer(timeout, "the admission request");
        uint8_t result = answer->bytes[0];
        std::printf("%u %s\n", result, AdmissionResultText(result));
        return result == kAdmitted ? 0 : 1;
    }
    if (command == "ping") {
        const auto start = std::chrono::steady_clock::now();
        // An answer left from an earlier packet could be the same byte and would be taken for this
        // ping's, so the queue is emptied before sending.
        phone.Drain();
        if (!phone.Send(MakePing())) {
            std::fprintf(stderr, "quivan-phone: send failed\n");
            return 1;
        }
        // Waits for the exact ping reply instead of using Ask, so an unrelated datagram arriving
        // first does not end the wait.
        auto answer = AwaitAnswer(phone, {kReplyPing}, timeout);
        if (!answer)
            return NoAnswer(timeout);
        auto took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        std::printf("answer 01 from %s in %.3f ms\n", FormatIpv4(answer->from).c_str(),
                    took.count());
        return 0;
    }
    if (command == "hello") {
        std::string make = words[0], model;
        // Splits at the first space only: "Google Pixel 8" becomes make "Google" and model "Pixel
        // 8". A name without a space is all make, and the model is sent as empty text.
        if (auto space = make.find(' '); space != std::string::npos) {
            model = make.substr(space + 1);
            // Must come after the model is taken, since it cuts the text from the space onwards.
            make.resize(space);
        }
        // The texts go one at a time, each waiting for its confirmation; && stops at the first
        // failure, so later texts are not sent. The model goes out under the first name code and
        // the make under the second.
        bool ok = AskText(phone, kCmdNameText0, model, timeout) &&
                  AskText(phone, kCmdNameText1, make, timeout) &&
                  AskText(phone, kCmdClientOsText, words[1], timeout);
        if (!ok)
            return 1;
        // Sent without AskText, so no confirmation is required here; whatever comes back is
        // printed by PrintAnswers below.
        phone.Send(MakeTextCommand(kCmdClientVersionText, words[2]));
        std::printf("host knows this phone as \"%s\" (%s, version %s)\n", words[0].c_str(),
                    words[1].c_str(), words[2].c_str());
        // A host with a newer phone app says so.
        PrintAnswers(phone, timeout);
        return 0;
    }
    if (command == "raw") {
        // The words are joined with spaces, so "raw 01 ff" and "raw 01ff" send the same two bytes.
        // A byte cannot be split across words: "raw 0 8" is refused.
        std::string hex;
        for (const auto& word : words)
            hex += word + " ";
        auto bytes = ParseHex(hex);
        if (!bytes || bytes->empty())
            return UsageError("raw needs hex bytes, e.g. raw 08");
        if (!phone.Send(*bytes)) {
            std::fprintf(stderr, "quivan-phone: send failed\n");
            return 1;
        }
        // Listens for the whole timeout even after a first answer, because one packet may bring
        // several. At least one answer of any content means success.
        return PrintAnswers(phone, timeout) > 0 ? 0 : NoAnswer(timeout);
    }
    if (command == "files")
        return RunFilesCommand(phone, words);
    if (command == "paste")
        return RunPasteCommand(phone, words);
    if (command == "update-client")
        return RunUpdateClientCommand(phone, words, timeout);
    // A negative result means the name is not an input command and the search goes on; 0, 1 and 2
    // are final and become the exit code.
    if (int result = RunInputCommand(phone, command, words, line.yes); result >= 0)
        return result;
    if (command == "screen")
        return RunScreenCommand(phone, words);
    if (command == "video")
        return RunVideoCommand(phone, words);
    if (command == "slides")
        return RunSlidesCommand(phone, words);
    return UsageError("unknown command " + command);
}
