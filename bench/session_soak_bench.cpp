// What repeated streaming sessions leave behind in the host: the real QuivanHost on a private
// Xvfb screen serves, one after the other, a short H.264 screen session (the first frame read,
// then the phone leaves) and a short video session (a few pictures shown by glview, then the
// phone leaves), and its resident memory is read from /proc after 20 and after the last of
// them (and after every hundred between). Each session loads framecodec and frees it when it
// ends, as the host does.
//
// Usage: session_soak_bench [sessions of each kind]   (default 400; needs Xvfb, glview and the
// ffmpeg program)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/byte_order.h"
#include "base/regular_file.h"
#include "testing/host_process.h"
#include "testing/x11_test_session.h"
#include "tools/phone/annexb_stream.h"
#include "tools/phone/feature_client.h"
#include "tools/phone/phone_client.h"
#include "tools/phone/screen_command.h"
#include "tools/phone/video_command.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFirstReport = 20;

// Counts a text in the host's log as it grows, reading only what is new.
class LogCounter {
public:
    LogCounter(fs::path log, std::string text) : log_(std::move(log)), text_(std::move(text)) {}

    // Waits until the text has appeared count times in all; false after the time-out.
    bool WaitFor(int count, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            ReadNew();
            if (seen_ >= count)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(2ms);
        }
    }

private:
    void ReadNew() {
        std::ifstream file(log_, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(offset_));
        std::string added((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        offset_ += added.size();
        // Only whole lines are counted; a line still being written is read again next time.
        const size_t last_line_end = added.rfind('\n');
        if (last_line_end == std::string::npos) {
            offset_ -= added.size();
            return;
        }
        offset_ -= added.size() - last_line_end - 1;
        added.resize(last_line_end + 1);
        for (size_t at = added.find(text_); at != std::string::npos;
             at = added.find(text_, at + text_.size()))
            ++seen_;
    }

    fs::path log_;
    std::string text_;
    size_t offset_ = 0;
    int seen_ = 0;
};

struct Memory {
    long resident_kib = -1;
    long anonymous_kib = -1;
};

// VmRSS and RssAnon of a process, in KiB.
Memory MemoryOf(pid_t pid) {
    Memory memory;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            memory.resident_kib = std::atol(line.c_str() + 6);
        else if (line.rfind("RssAnon:", 0) == 0)
            memory.anonymous_kib = std::atol(line.c_str() + 8);
    }
    return memory;
}

// A screen session: the first H.264 frame arrives whole, then the phone leaves.
bool ScreenSession(phone::PhoneClient& phone) {
    phone::FeatureClient client(phone);
    std::string error;
    if (!client.Open(&error, phone::MakeScreenRequest(1, 320, 240, 1000000))) {
        std::fprintf(stderr, "screen: %s\n", error.c_str());
        return false;
    }
    uint8_t header[4];
    if (!client.WaitReadable(5s) || !client.ReceiveExactly(header, sizeof header)) {
        std::fprintf(stderr, "screen: no frame came\n");
        return false;
    }
    std::vector<uint8_t> body(ReadBE32(header));
    const bool whole = client.ReceiveExactly(body.data(), body.size());
    client.Close();
    return whole;
}

// A video session: the short stream shown by the host's renderer, then the phone leaves.
bool VideoSession(phone::PhoneClient& phone, const phone::AnnexBStream& stream) {
    phone::FeatureClient client(phone);
    std::string error;
    if (!client.Open(&error, phone::MakeVideoRequest())) {
        std::fprintf(stderr, "video: %s\n", error.c_str());
        return false;
    }
    const bool sent = phone::SendVideoChunks(client, stream, {});
    client.Close();
    return sent;
}

void Report(int sessions, const Memory& memory) {
    std::printf("  after %4d screen and %4d video sessions: RSS %7ld KiB (anonymous %7ld KiB)\n",
                sessions, sessions, memory.resident_kib, memory.anonymous_kib);
    std::fflush(stdout);
}

int Main(int sessions) {
    std::string pattern = (fs::temp_directory_path() / "quivan-soak-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const fs::path folder = pattern;
    const fs::path video = folder / "short.h264";
    const std::string make_video =
        "ffmpeg -y -loglevel error -f lavfi -i testsrc=size=320x240:rate=25 -frames:v 5 "
        "-c:v libx264 -bsf:v h264_mp4toannexb " +
        video.string() + " > /dev/null 2>&1";
    std::optional<phone::AnnexBStream> stream;
    if (std::system(make_video.c_str()) == 0) {
        if (auto bytes = ReadWholeFile(video))
            stream = phone::ReadAnnexBStream(std::move(*bytes));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (!stream) {
        std::fprintf(stderr, "the ffmpeg program did not make the test video\n");
        return 1;
    }

    X11TestSession server;
    if (!server.Start(kWidth, kHeight)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    testing::HostProcess host;
    host.SetEnvironment("DISPLAY", server.display_name());
    if (!host.Start()) {
        std::fprintf(stderr, "the host did not start:\n%s", host.Log().c_str());
        return 1;
    }
    phone::PhoneClient phone(
        phone::PhoneOptions{MakeIpv4(127, 0, 0, 2), MakeIpv4(127, 0, 0, 1), host.PortBase()});
    std::string error;
    const uint8_t id[8] = {4, 0, 0, 4, 0, 0, 4, 0};
    auto answer =
        phone.Open(&error)
            ? phone.Ask(phone::MakeAdmissionRequest(id, "soak", "1.0", "Android", std::nullopt), 3s)
            : std::nullopt;
    if (!answer || answer->bytes != std::vector<uint8_t>{6}) {
        std::fprintf(stderr, "the phone was not admitted %s\n", error.c_str());
        return 1;
    }

    std::printf(
        "Host memory over %d short H.264 screen sessions and %d short video sessions "
        "(%d x %d Xvfb screen, a %zu-picture 320 x 240 video):\n",
        sessions, sessions, kWidth, kHeight, stream->picture_starts.size());
    Report(0, MemoryOf(host.Pid()));
    // Each session has ended in the host (its channel released, framecodec freed) before the
    // next one starts.
    LogCounter ended(host.Directory() / "host.log", "QuitMonitor exit");
    Memory first{};
    for (int session = 1; session <= sessions; ++session) {
        if (!ScreenSession(phone) || !ended.WaitFor(2 * session - 1, 10s) ||
            !VideoSession(phone, *stream) || !ended.WaitFor(2 * session, 10s)) {
            std::fprintf(stderr, "session %d failed\n%s", session, host.Log().c_str());
            return 1;
        }
        if (session == kFirstReport || session % 100 == 0 || session == sessions) {
            const Memory memory = MemoryOf(host.Pid());
            Report(session, memory);
            if (session == kFirstReport)
                first = memory;
            else if (session == sessions && sessions > kFirstReport)
                std::printf(
                    "  growth from %d to %d: %ld KiB, %.1f KiB per screen and video pair\n",
                    kFirstReport, sessions, memory.resident_kib - first.resident_kib,
                    double(memory.resident_kib - first.resident_kib) / (sessions - kFirstReport));
        }
    }
    host.Stop();
    return 0;
}

}  // namespace
}  // namespace quivan

int main(int argc, char** argv) {
    const int sessions = argc > 1 ? std::atoi(argv[1]) : 400;
    return quivan::Main(sessions > 0 ? sessions : 400);
}
