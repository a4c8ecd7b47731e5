// Frame codec figures per 1280 x 720 frame: screen capture (X11 under Xvfb), tile difference
// + LZO1X-1, and H.264 encoding, with the encoder's frame rate set against the ffmpeg program
// (libx264, the same settings) on the same raw frames in the same run. Prints its figures.
//
// Usage: framecodec_bench [frames]   (default 100; needs Xvfb and ffmpeg on the PATH)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framecodec/h264_encoder.h"
#include "framecodec/lzo_compressor.h"
#include "host/features/screen/tile_difference.h"
#include "platform/linux/x11_screen.h"
#include "testing/x11_test_session.h"

namespace quivan {
namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Goes to both the encoder under test and ffmpeg's -b:v, which keeps the two comparable.
constexpr int kBitRate = 4000000;

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Turns a total into a mean and a rate: 250 ms over 100 frames prints 2.5 ms/frame and 400
// frames/s.
void PrintRow(const char* what, double total_ms, int frames, const char* extra = "") {
    std::printf("  %-44s %8.3f ms/frame %9.1f frames/s %s\n", what, total_ms / frames,
                frames * 1000.0 / total_ms, extra);
}

void BenchCapture(int frames) {
    std::printf("Capture into a %d x %d bottom-up BGR picture (Xvfb):\n", kWidth, kHeight);
    // Taking the stride from TileDifference gives the capture the same row layout that the tile
    // difference reads.
    const int stride = static_cast<int>(TileDifference::StrideFor(kWidth));
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * kHeight);
    // The image only points into pixels, so the vector must not be resized while captures go on.
    const BgrImage image{pixels.data(), kWidth, kHeight, stride};
    struct Screen {
        int width, height;
    };
    // The larger screen has to be scaled down to the picture, the other has the picture's size and
    // is copied as it is. Each gets its own X server.
    for (const Screen screen_size : {Screen{1920, 1080}, Screen{kWidth, kHeight}}) {
        X11TestSession server;
        if (!server.Start(screen_size.width, screen_size.height)) {
            std::printf("  Xvfb did not start; capture skipped\n");
            return;
        }
        for (const auto transfer :
             {X11Screen::Transfer::kSharedMemoryWhereOffered, X11Screen::Transfer::kGetImage}) {
            X11Screen screen(server.display_name(), transfer);
            const bool full = screen_size.width == kWidth;
            const auto capture = [&] {
                return full ? screen.CopyScreen(image) : screen.StretchScreen(image);
            };
            // One capture before the clock starts shows that this transfer works and keeps
            // first-call costs out of the mean.
            if (!capture()) {
                std::printf("  capture failed\n");
                continue;
            }
            const auto start = Clock::now();
            for (int i = 0; i < frames; ++i)
                capture();
            char what[96];
            // The label asks the screen which path it uses, because shared memory was requested
            // only where offered.
            std::snprintf(what, sizeof what, "%s %dx%d screen, %s",
                          full ? "copy of a" : "stretch of a", screen_size.width,
                          screen_size.height, screen.UsesSharedMemory() ? "MIT-SHM" : "XGetImage");
            PrintRow(what, MillisecondsSince(start), frames);
            // The cursor is timed once, on its own clock, so its row is a cost on top of the
            // capture above and not a total.
            if (!full && transfer == X11Screen::Transfer::kSharedMemoryWhereOffered) {
                const auto cursor_start = Clock::now();
                for (int i = 0; i < frames; ++i)
                    screen.DrawCursor(image);
                PrintRow("  + cursor (XFixes) drawn", MillisecondsSince(cursor_start), frames);
            }
        }
    }
}

// Raw frames made by ffmpeg's test source: top row first, 3 bytes each, no padding.
std::vector<std::vector<uint8_t>> ReadRawFrames(const std::string& path, int frames) {
    std::ifstream in(path, std::ios::binary);
    // The whole file is loaded at once, so the later timings contain no disk reads of ours.
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
    // 1280 * 720 * 3 = 2764800 bytes; the cast makes the whole product a size_t.
    const size_t frame_bytes = static_cast<size_t>(kWidth) * kHeight * 3;
    std::vector<std::vector<uint8_t>> result;
    // An incomplete last frame is left out, so the result can hold fewer frames than asked for.
    for (int i = 0; i < frames && (i + 1) * frame_bytes <= bytes.size(); ++i) {
        result.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(i * frame_bytes),
                            bytes.begin() + static_cast<ptrdiff_t>((i + 1) * frame_bytes));
    }
    return result;
}

// The frames as bottom-up pictures with rows `stride` bytes apart.
std::vector<std::vector<uint8_t>> BottomUp(const std::vector<std::vector<uint8_t>>& frames,
                                           size_t stride) {
    std::vector<std::vector<uint8_t>> result;
    for (const auto& frame : frames) {
        // Zero-filled, so any padding after the 3840 pixel bytes of a row is the same in each
        // picture and cannot look like a change.
        std::vector<uint8_t> picture(stride * kHeight, 0);
        for (int row = 0; row < kHeight; ++row) {
            // Row 0 of the source lands at 719 * stride and row 719 at offset 0.
            std::memcpy(picture.data() + (kHeight - 1 - row) * stride,
                        frame.data() + static_cast<size_t>(row) * kWidth * 3, kWidth * 3);
        }
        result.push_back(std::move(picture));
    }
    return result;
}

void BenchTileDifference(const std::vector<std::vector<uint8_t>>& pictures) {
    std::printf("Tile difference + LZO1X-1 per %d x %d frame:\n", kWidth, kHeight);
    framecodec::LzoCompressor::Initialize();
    auto compressor = std::make_unique<framecodec::LzoCompressor>();
    TileDifference difference;
    difference.Reset(kWidth, kHeight);
    // LZO can make incompressible data longer than its input, so the buffer is sized for the worst
    // case of the longest possible stream.
    std::vector<uint8_t> compressed(
        framecodec::LzoCompressor::WorstCaseSize(difference.MaxStreamSize()));

    // Feeds one sequence through difference and compressor with a clock for each. The first frame
    // only sets the picture to compare with and is not timed, so 100 frames give 99 measurements.
    // The sequence needs at least two frames, since n is a divisor below.
    auto run = [&](const char* what, const std::vector<std::vector<uint8_t>>& frames) {
        // Starts over, so that the second sequence is not compared with the last picture of the
        // first.
        difference.Reset(kWidth, kHeight);
        difference.Update(frames[0].data());
        double diff_ms = 0, lzo_ms = 0;
        uint64_t stream_bytes = 0, compressed_bytes = 0;
        for (size_t i = 1; i < frames.size(); ++i) {
            auto start = Clock::now();
            const size_t length = difference.Update(frames[i].data());
            diff_ms += MillisecondsSince(start);
            start = Clock::now();
            uint32_t out = 0;
            // An empty stream means there is nothing to compress; out stays 0, and the frame still
            // counts in the averages.
            if (length > 0) {
                compressor->Compress(difference.Stream(), static_cast<uint32_t>(length),
                                     compressed.data(), &out);
            }
            lzo_ms += MillisecondsSince(start);
            stream_bytes += length;
            compressed_bytes += out;
        }
        const int n = static_cast<int>(frames.size() - 1);
        char extra[96];
        std::snprintf(extra, sizeof extra, "(%llu -> %llu bytes per frame)",
                      static_cast<unsigned long long>(stream_bytes / n),
                      static_cast<unsigned long long>(compressed_bytes / n));
        std::printf(" %s\n", what);
        PrintRow("tile difference", diff_ms, n);
        PrintRow("LZO1X-1 of the difference stream", lzo_ms, n, extra);
        PrintRow("together", diff_ms + lzo_ms, n);
    };
    run("ffmpeg test source frames (its moving parts change):", pictures);

    // A desktop-like change: a 64 x 64 box moving over a still picture.
    std::vector<std::vector<uint8_t>> moving;
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::vector<uint8_t> picture = pictures[0];
        const size_t stride = difference.Stride();
        // The box moves 8 pixels a frame and wraps after 152 frames, since 152 * 8 = 1216 = 1280 -
        // 64. The largest x0 is 1208, so the box ends at 1272, inside the row.
        const int x0 = static_cast<int>(i * 8) % (kWidth - 64);
        // Rows count from the bottom edge here, because the pictures are stored bottom-up.
        for (int row = 300; row < 364; ++row) {
            std::memset(picture.data() + row * stride + x0 * 3, 0xFF, 64 * 3);
        }
        moving.push_back(std::move(picture));
    }
    run("a moving 64 x 64 box (one or two tiles change):", moving);
}

// Encodes all pictures in order and returns frames per second, or 0 when the encoder cannot be set
// up, which makes Run leave out the ratio. Init and the buffer's allocation lie outside the
// timing.
double BenchEncoder(const std::vector<std::vector<uint8_t>>& pictures, size_t stride) {
    framecodec::H264Encoder encoder;
    if (!encoder.Init(kWidth, kHeight, kWidth, kHeight, kBitRate))
        return 0;
    // As large as an uncompressed 24-bit frame, which leaves ample room for an encoded one.
    std::vector<uint8_t> out(static_cast<size_t>(kWidth) * kHeight * 3);
    uint64_t bytes = 0;
    const auto start = Clock::now();
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Set to 0 for each frame, so a call that yields no data adds nothing to the byte count.
        int length = 0;
        encoder.Encode(pictures[i].data(), static_cast<int>(stride), static_cast<int64_t>(i),
                       out.data(), &length);
        bytes += static_cast<uint64_t>(length);
    }
    const double ms = MillisecondsSince(start);
    const int n = static_cast<int>(pictures.size());
    char extra[64];
    std::snprintf(extra, sizeof extra, "(%llu bytes per frame)",
                  static_cast<unsigned long long>(bytes / pictures.size()));
    PrintRow("H264Encode (scale + convert + libx264)", ms, n, extra);
    return n * 1000.0 / ms;
}

// Runs ffmpeg on the raw frames and returns its frames per second (from -benchmark's rtime).
double BenchFfmpeg(const std::string& raw, int frames, const std::string& threads) {
    // The null muxer throws the encoded stream away, so no output file is timed. ffmpeg prints its
    // benchmark line on stderr, and popen reads only stdout, hence the 2>&1. -nostdin keeps ffmpeg
    // from taking input from the terminal.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -benchmark -f rawvideo -pix_fmt bgr24 -s " +
        std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -r 25 -i '" + raw +
        "' -frames:v " + std::to_string(frames) +
        " -c:v libx264 -preset ultrafast -tune zerolatency -g 10 -bf 1 -b:v " +
        std::to_string(kBitRate) + " -pix_fmt yuv420p " + threads + " -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0;
    std::string output;
    char buffer[4096];
    size_t got = 0;
    // Reads to the end of the output before pclose waits for the process, so ffmpeg cannot block
    // on a full pipe.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    pclose(pipe);
    const size_t at = output.find("rtime=");
    if (at == std::string::npos) {
        std::printf("  ffmpeg gave no benchmark line:\n%s\n", output.c_str());
        return 0;
    }
    // Skips the 6 characters of "rtime="; atof stops at the unit, so "rtime=0.500s" gives 0.5, and
    // 100 frames then make 200 frames/s. This time includes reading the raw file, while
    // BenchEncoder has its frames in memory.
    const double seconds = std::atof(output.c_str() + at + 6);
    const double fps = frames / seconds;
    char what[96];
    std::snprintf(what, sizeof what, "ffmpeg -c:v libx264 %s",
                  threads.empty() ? "(threads auto)" : threads.c_str());
    PrintRow(what, seconds * 1000.0, frames);
    return fps;
}

int Run(int frames) {
    // The process id in the name keeps runs at the same time apart.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("framecodec-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string raw = (dir / "testsrc.bgr").string();
    // Makes the frames that all encoders share. bgr24 is the byte order of the pictures, so
    // BottomUp only has to reorder rows.
    const std::string make =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=" + std::to_string(kWidth) + "x" +
        std::to_string(kHeight) + ":rate=25 -frames:v " + std::to_string(frames) +
        " -f rawvideo -pix_fmt bgr24 '" + raw + "'";
    if (std::system(make.c_str()) != 0) {
        std::printf("ffmpeg could not make the raw frames\n");
        return 1;
    }
    const auto frames_top_down = ReadRawFrames(raw, frames);
    const size_t stride = TileDifference::StrideFor(kWidth);
    // The tile difference and our encoder get bottom-up pictures, while ffmpeg reads the top-down
    // file; the image content is the same.
    const auto pictures = BottomUp(frames_top_down, stride);

    BenchCapture(frames);
    BenchTileDifference(pictures);

    std::printf(
        "H.264 encoding of %zu raw %d x %d frames (preset ultrafast, tune zerolatency,"
        " GOP 10, one B-frame, %d bit/s):\n",
        pictures.size(), kWidth, kHeight, kBitRate);
    const double ours = BenchEncoder(pictures, stride);
    const double ffmpeg_auto = BenchFfmpeg(raw, frames, "");
    const double ffmpeg_single = BenchFfmpeg(raw, frames, "-threads 1");
    // A failed run returns 0, so this test also keeps the divisions from having a zero divisor.
    if (ours > 0 && ffmpeg_auto > 0 && ffmpeg_single > 0) {
        std::printf("  ratio H264Encode / ffmpeg: %.2f (threads auto), %.2f (-threads 1)\n",
                    ours / ffmpeg_auto, ours / ffmpeg_single);
    }
    // The raw file has to stay until both ffmpeg runs have read it.
    std::filesystem::remove_all(dir);
    return 0;
}

}  // namespace
}  // namespace quivan

int main(int argc, char** argv) {
    // At least 10 frames: "5" and text that is not a number (atoi gives 0) both become 10.
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 100;
    return quivan::Run(frames);
}
