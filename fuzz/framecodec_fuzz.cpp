// Fuzzes the H.264 decoder export with arbitrary bytes cut into arbitrary chunks: the first
// bytes choose the chunk sizes, the rest is the stream. The picture area is exactly the size
// the library assumes, so a write past it is caught.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "framecodec/framecodec.h"
#include "framecodec/framecodec_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::unique_ptr<unsigned char[]> area =
        std::make_unique<unsigned char[]>(quivan::framecodec::kDecoderPictureAreaBytes);
    static const bool paused_off = [] {
        quivan::framecodec::SetDecoderPauseAfterPicture(std::chrono::milliseconds(0));
        return true;
    }();
    (void)paused_off;

    FuzzedDataProvider input(data, size);
    std::vector<int> chunk_sizes(input.ConsumeIntegralInRange<int>(1, 8));
    for (int& chunk : chunk_sizes)
        chunk = input.ConsumeIntegralInRange<int>(1, 4096);
    const std::vector<uint8_t> stream = input.ConsumeRemainingBytes<uint8_t>();

    if (!quivan::framecodec::H264DecoderInit(area.get()))
        return 0;
    size_t at = 0;
    for (size_t i = 0; at < stream.size(); ++i) {
        const size_t length =
            std::min(stream.size() - at, static_cast<size_t>(chunk_sizes[i % chunk_sizes.size()]));
        int width = -1, height = -1;
        if (quivan::framecodec::H264Decode(stream.data() + at, static_cast<int>(length), &width,
                                           &height)) {
            // A written picture always fits the area.
            if (width < 1 || height < 1 ||
                3LL * width * height >
                    static_cast<long long>(quivan::framecodec::kDecoderPictureAreaBytes)) {
                __builtin_trap();
            }
        }
        at += length;
    }
    quivan::framecodec::H264DecoderRelease();
    return 0;
}
