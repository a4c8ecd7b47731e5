// The built framecodec library, loaded by path and bound by export name as the host does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/shared_library.h"
#include "framecodec/framecodec.h"

namespace quivan::framecodec {
namespace {

class FramecodecLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Load(FRAMECODEC_LIBRARY)) << library_.Error();
        init_ = library_.FindFunction<FramecodecInitFunction>("Init");
        compress_ = library_.FindFunction<CompressFunction>("Compress");
        h264_init_ = library_.FindFunction<H264InitFunction>("H264Init");
        h264_encode_ = library_.FindFunction<H264EncodeFunction>("H264Encode");
        h264_release_ = library_.FindFunction<H264ReleaseFunction>("H264Release");
        decoder_init_ = library_.FindFunction<H264DecoderInitFunction>("H264DecoderInit");
        decode_ = library_.FindFunction<H264DecodeFunction>("H264Decode");
        decoder_release_ = library_.FindFunction<H264DecoderReleaseFunction>("H264DecoderRelease");
        ASSERT_TRUE(init_ && compress_ && h264_init_ && h264_encode_ && h264_release_ &&
                    decoder_init_ && decode_ && decoder_release_);
    }

    SharedLibrary library_;
    FramecodecInitFunction* init_ = nullptr;
    CompressFunction* compress_ = nullptr;
    H264InitFunction* h264_init_ = nullptr;
    H264EncodeFunction* h264_encode_ = nullptr;
    H264ReleaseFunction* h264_release_ = nullptr;
    H264DecoderInitFunction* decoder_init_ = nullptr;
    H264DecodeFunction* decode_ = nullptr;
    H264DecoderReleaseFunction* decoder_release_ = nullptr;
};

TEST_F(FramecodecLibraryTest, InitAndCompress) {
    EXPECT_EQ(init_(), 0);
    const unsigned char input[2] = {7, 9};
    unsigned char output[2 + 64 + 3];
    uint32_t length = 0;
    EXPECT_EQ(compress_(input, 2, output, &length), 0);
    ASSERT_EQ(length, 6u);
    EXPECT_EQ(std::vector<unsigned char>(output, output + 6),
              (std::vector<unsigned char>{19, 7, 9, 0x11, 0, 0}));
}

// The encoder's own stream through the decoder export: 640 x 360 pictures, rows 3072 bytes
// apart (3 x 1024).
TEST_F(FramecodecLibraryTest, EncoderStreamDecodesThroughTheDecoderExport) {
    decoder_release_();  // without a decoder: nothing happens
    int width = 0, height = 0;
    const unsigned char byte = 0;
    EXPECT_FALSE(decode_(&byte, 1, &width, &height)) << "no decoder yet";

    ASSERT_TRUE(h264_init_(640, 360, 640, 360, 1500000));
    std::vector<unsigned char> area(kDecoderPictureAreaBytes, 0);
    ASSERT_TRUE(decoder_init_(area.data()));
    const int stride = 640 * 3;
    std::vector<unsigned char> source(static_cast<size_t>(stride) * 360);
    std::vector<unsigned char> out(640 * 360 * 3);
    int pictures = 0;
    for (int frame = 0; frame < 8; ++frame) {
        // Grey rising from the bottom row (first in memory) to the top.
        for (int row = 0; row < 360; ++row) {
            std::fill_n(source.begin() + row * stride, stride, static_cast<unsigned char>(row / 2));
        }
        int length = 0;
        if (!h264_encode_(source.data(), stride, frame, out.data(), &length))
            continue;
        if (decode_(out.data(), length, &width, &height))
            ++pictures;
    }
    h264_release_();
    h264_release_();  // a second release finds nothing to free
    EXPECT_GE(pictures, 5);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    // Top row first in the area: the top of the picture is the brightest grey.
    EXPECT_NEAR(area[0], 179, 8);
    EXPECT_NEAR(area[359 * 3072], 0, 8);
    decoder_release_();
    EXPECT_FALSE(decode_(out.data(), 10, &width, &height)) << "released";
}

#if defined(__linux__)
// The libraries FFmpeg's codec library pulls in allocate when they are loaded and never free;
// unloaded with framecodec after every stream, each stream would lose that again. Once loaded,
// framecodec stays mapped and a later load finds it ready.
TEST(FramecodecResidence, StaysMappedAfterItsLastUnload) {
    std::error_code error;
    const std::string file = std::filesystem::canonical(FRAMECODEC_LIBRARY, error).string();
    ASSERT_FALSE(error) << error.message();
    for (int round = 0; round < 2; ++round) {
        SharedLibrary library;
        ASSERT_TRUE(library.Load(FRAMECODEC_LIBRARY)) << library.Error();
        ASSERT_NE(library.Find("H264Init"), nullptr);
    }
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    EXPECT_NE(text.str().find(file), std::string::npos) << file << " is no longer mapped";
}
#endif

}  // namespace
}  // namespace quivan::framecodec
