// QR encodes per second of qrforge's encoder and of libqrencode, on the same inputs in the same
// run: version 4, level M, byte mode (the QR picture export's symbol). Prints both rates and
// their ratio, and the rate of the whole picture export for reference.
//   qr_encode_bench [seconds per measurement, default 1]
#include <qrencode.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "qrforge/qr_bitmap.h"
#include "qrforge/qrcode.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seven inputs of 1 to 62 bytes. Sixty-two is the most that a version 4, level M symbol holds in
// byte mode, so a longer entry would not fit the version that both encoders are asked for.
std::vector<std::vector<uint8_t>> Inputs() {
    const char* texts[] = {
        "http://192.168.1.20:8451/QuivanPortable.apk",
        "http://10.0.0.7:8452/",
        "https://example.com/download/QuivanPortable-latest.apk?lang=en",
        "WIFI:S:Home network;T:WPA;P:correct horse;;",
        "0123456789",
    };
    std::vector<std::vector<uint8_t>> inputs;
    for (const char* text : texts)
        inputs.emplace_back(text, text + std::string(text).size());
    std::vector<uint8_t> binary(62);
    // The cast keeps the low eight bits: i = 0 gives 7, i = 1 gives 158, i = 2 gives 309 - 256 =
    // 53. As 151 is odd, the 62 bytes all differ.
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<uint8_t>(i * 151 + 7);
    inputs.push_back(binary);
    inputs.emplace_back(1, static_cast<uint8_t>('A'));
    return inputs;
}

// Runs `encode` over all inputs, round after round, for about `seconds`; returns encodes/s.
template <typename Encode>
double Rate(const std::vector<std::vector<uint8_t>>& inputs, double seconds, Encode encode) {
    for (const auto& input : inputs)
        encode(input);  // warm up
    uint64_t encodes = 0;
    const Clock::time_point start = Clock::now();
    const Clock::time_point end =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    Clock::time_point now = start;
    // The clock is read once per round, so its cost is spread over all inputs and a round is never
    // cut short. The last round may end after `end`, which is why the rate divides by the time
    // really taken.
    while (now < end) {
        for (const auto& input : inputs)
            encode(input);
        encodes += inputs.size();
        now = Clock::now();
    }
    return static_cast<double>(encodes) / std::chrono::duration<double>(now - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // atof returns 0 for text that is no number, so such an argument ends in the usage message
    // too.
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: qr_encode_bench [seconds]\n");
        return 2;
    }
    const std::vector<std::vector<uint8_t>> inputs = Inputs();
    // Each measured call adds something from its result to this volatile, which keeps the compiler
    // from dropping the encoding as unused work.
    volatile unsigned sink = 0;

    const double ours = Rate(inputs, seconds, [&](const std::vector<uint8_t>& input) {
        // A new encoder for every call, so its set-up is part of the figure, just as the
        // libqrencode figure includes allocating and freeing the code.
        quivan::qr::CQrcode encoder;
        encoder.level = 'M';
        encoder.mode = 'B';
        encoder.version = 4;
        int32_t side = 0;
        const quivan::qr::ModuleMatrix symbol =
            encoder.Encode(input.data(), static_cast<int32_t>(input.size()), side);
        sink = sink + symbol.At(side / 2, side / 2);
    });
    const double theirs = Rate(inputs, seconds, [&](const std::vector<uint8_t>& input) {
        QRcode* code =
            QRcode_encodeData(static_cast<int>(input.size()), input.data(), 4, QR_ECLEVEL_M);
        if (!code)
            std::abort();
        // The middle module: version 4 is 33 modules wide, and 33 * 33 / 2 = 544 is row 16, column
        // 16.
        sink = sink + code->data[code->width * code->width / 2];
        QRcode_free(code);
    });
    const double export_rate = Rate(inputs, seconds, [&](const std::vector<uint8_t>& input) {
        const auto bitmap =
            quivan::qr::GenerateQrBitmap(input.data(), static_cast<int32_t>(input.size()));
        sink = sink + bitmap->At(52, 52);
    });

    std::printf("QR encode, version 4-M, byte mode, %zu inputs of 1-62 bytes\n", inputs.size());
    // Microseconds per encode: 50000 encodes/s print as 20.00 us.
    std::printf("  qrforge qr::CQrcode::Encode      %12.0f encodes/s  (%.2f us each)\n", ours,
                1e6 / ours);
    std::printf("  libqrencode QRcode_encodeData %11.0f encodes/s  (%.2f us each)\n", theirs,
                1e6 / theirs);
    std::printf("  ratio qrforge / libqrencode  %12.2f\n", ours / theirs);
    std::printf("  qrforge picture export       %12.0f pictures/s (%.2f us each)\n", export_rate,
                1e6 / export_rate);
    return sink == 0xFFFFFFFFu ? 1 : 0;
}
