// The H.264 encoder and decoder against the real FFmpeg tools: streams made by the encoder are
// read by ffprobe and ffmpeg, and streams made by ffmpeg are decoded and compared with what
// ffmpeg itself decodes.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framecodec/h264_decoder.h"
#include "framecodec/h264_encoder.h"
#include "framecodec/test_tools.h"
#include "testing/commands.h"
#include "testing/temp_folder.h"

namespace quivan::framecodec {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;
using testing::CommandResult;
using testing::RunCommand;

constexpr size_t kPictureArea = 8388608;

// A moving test picture: 24-bit BGR, bottom-up rows `stride` bytes apart.
std::vector<uint8_t> MakeSourcePicture(int width, int height, int stride, int frame) {
    std::vector<uint8_t> picture(static_cast<size_t>(stride) * height, 0);
    for (int row = 0; row < height; ++row) {
        uint8_t* line = picture.data() + static_cast<size_t>(row) * stride;
        for (int x = 0; x < width; ++x) {
            line[3 * x + 0] = static_cast<uint8_t>(x + frame * 4);
            line[3 * x + 1] = static_cast<uint8_t>(row);
            line[3 * x + 2] = static_cast<uint8_t>((x ^ row) + frame);
        }
    }
    return picture;
}

// The streams made by ffmpeg and its pictures of them, made by the build
// (make_h264_clips.sh).
const std::filesystem::path kClips = QUIVAN_H264_CLIP_DIR;

// The packed RGB pictures of width x height in a file.
std::vector<std::vector<uint8_t>> ReadPictures(const std::string& file, int width, int height) {
    const std::vector<uint8_t> bytes = ReadFileBytes(file);
    const size_t picture_bytes = static_cast<size_t>(width) * height * 3;
    std::vector<std::vector<uint8_t>> pictures;
    for (size_t at = 0; at + picture_bytes <= bytes.size(); at += picture_bytes) {
        pictures.emplace_back(bytes.begin() + static_cast<ptrdiff_t>(at),
                              bytes.begin() + static_cast<ptrdiff_t>(at + picture_bytes));
    }
    return pictures;
}

// Decodes a file with ffmpeg into packed RGB pictures of width x height (scaled when the
// stream is larger).
std::vector<std::vector<uint8_t>> DecodeWithFfmpeg(const testing::TempFolder& dir,
                                                   const std::string& stream, int width,
                                                   int height) {
    const std::string raw = (dir / "reference.rgb").string();
    const CommandResult result = RunCommand(
        "ffmpeg -nostdin -v error -y -i '" + stream + "' -vf scale=" + std::to_string(width) + ":" +
        std::to_string(height) + ":flags=area -f rawvideo -pix_fmt rgb24 '" + raw + "'");
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return ReadPictures(raw, width, height);
}

// Mean absolute difference between a packed picture and one in the picture area.
double MeanDifference(const std::vector<uint8_t>& packed, const uint8_t* area, int width,
                      int height, int stride) {
    uint64_t total = 0;
    for (int row = 0; row < height; ++row) {
        const uint8_t* a = packed.data() + static_cast<size_t>(row) * width * 3;
        const uint8_t* b = area + static_cast<size_t>(row) * stride;
        for (int i = 0; i < width * 3; ++i)
            total += static_cast<uint64_t>(std::abs(a[i] - b[i]));
    }
    return static_cast<double>(total) / (static_cast<double>(width) * height * 3);
}

class H264CodecTest : public ::testing::Test {
protected:
    static std::string Clip(const std::string& name) { return (kClips / name).string(); }

    // For the streams a test makes.
    testing::TempFolder dir{"quivan-h264"};
};

TEST_F(H264CodecTest, EncodedStreamIsReadByFfprobeAndFfmpeg) {
    H264Encoder encoder;
    // An odd destination width is made even for 4:2:0.
    ASSERT_TRUE(encoder.Init(1280, 720, 853, 480, 2000000));
    EXPECT_EQ(encoder.EncodedWidth(), 854);
    const int stride = 1280 * 3;
    std::vector<uint8_t> out(853 * 480 * 3);
    std::vector<uint8_t> stream;
    int units = 0;
    int held_back = 0;
    for (int frame = 0; frame < 30; ++frame) {
        const std::vector<uint8_t> source = MakeSourcePicture(1280, 720, stride, frame);
        int length = -1;
        if (encoder.Encode(source.data(), stride, frame, out.data(), &length)) {
            ASSERT_GT(length, 0);
            stream.insert(stream.end(), out.begin(), out.begin() + length);
            ++units;
        } else {
            EXPECT_EQ(length, 0);
            ++held_back;
        }
    }
    encoder.Release();
    EXPECT_GE(held_back, 1) << "the B-frame makes the encoder hold the first frame back";
    EXPECT_GE(units, 28);

    const std::string file = (dir / "encoded.h264").string();
    ASSERT_TRUE(WriteFileBytes(file, stream));
    const CommandResult probe = RunCommand(
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
        "stream=width,height,nb_read_frames -of csv=p=0 '" +
        file + "'");
    ASSERT_EQ(probe.exit_code, 0) << probe.output;
    EXPECT_EQ(probe.output, "854,480," + std::to_string(units) + "\n");
    const CommandResult decode = RunCommand("ffmpeg -nostdin -v error -i '" + file + "' -f null -");
    EXPECT_EQ(decode.exit_code, 0);
    EXPECT_EQ(decode.output, "") << "ffmpeg reported errors";
}

// The source's first row in memory is the bottom of the picture; blue-green-red byte order.
TEST_F(H264CodecTest, BottomUpBgrSourceComesOutUpright) {
    const int width = 320, height = 240, stride = 3 * width + 4;
    std::vector<uint8_t> source(static_cast<size_t>(stride) * height, 0);
    for (int row = 0; row < height; ++row) {
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = source.data() + static_cast<size_t>(row) * stride + 3 * x;
            pixel[row < height / 2 ? 0 : 2] = 255;  // bottom half blue, top half red
        }
    }
    H264Encoder encoder;
    ASSERT_TRUE(encoder.Init(width, height, width, height, 1000000));
    std::vector<uint8_t> out(width * height * 3), stream;
    for (int frame = 0; frame < 4; ++frame) {
        int length = 0;
        if (encoder.Encode(source.data(), stride, frame, out.data(), &length)) {
            stream.insert(stream.end(), out.begin(), out.begin() + length);
        }
    }
    const std::string file = (dir / "upright.h264").string();
    ASSERT_TRUE(WriteFileBytes(file, stream));
    const auto pictures = DecodeWithFfmpeg(dir, file, width, height);
    ASSERT_FALSE(pictures.empty());
    const uint8_t* top = pictures[0].data() + (10 * width + 10) * 3;
    const uint8_t* bottom = pictures[0].data() + ((height - 10) * width + 10) * 3;
    EXPECT_GT(top[0], 200);  // red
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);  // blue
    EXPECT_GT(bottom[2], 200);
}

// An 8 x 8 destination gives a 192-byte output buffer, smaller than the first access unit
// (parameter sets and the encoder's information text): it is dropped, nothing is written past
// the buffer, and later units that fit still come out.
TEST_F(H264CodecTest, AccessUnitLargerThanTheOutputBufferIsDropped) {
    H264Encoder encoder;
    ASSERT_TRUE(encoder.Init(64, 64, 8, 8, 100000));
    const size_t capacity = 8 * 8 * 3;
    std::vector<uint8_t> out(capacity + 1024, 0xA5);
    std::vector<int> results;
    for (int frame = 0; frame < 12; ++frame) {
        const std::vector<uint8_t> source(64 * 64 * 3, 40);  // a still picture: tiny P-frames
        int length = -1;
        const bool produced = encoder.Encode(source.data(), 64 * 3, frame, out.data(), &length);
        EXPECT_EQ(produced, length > 0);
        EXPECT_LE(static_cast<size_t>(length), capacity);
        results.push_back(length);
    }
    for (size_t i = capacity; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xA5) << "byte " << i;
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(results[1], 0) << "the first access unit does not fit";
    EXPECT_GT(results[4], 0) << "later access units fit and are copied";
}

TEST_F(H264CodecTest, EncoderRefusesSizesThatAreNoPicture) {
    H264Encoder encoder;
    EXPECT_FALSE(encoder.Init(0, 720, 640, 360, 1000000));
    EXPECT_FALSE(encoder.Init(1280, 720, 640, -2, 1000000));
    EXPECT_FALSE(encoder.Init(1280, 720, 100000, 100000, 1000000));
    std::vector<uint8_t> buffer(64);
    int length = -1;
    EXPECT_FALSE(encoder.Encode(buffer.data(), 3, 0, buffer.data(), &length));
    EXPECT_EQ(length, 0);
}

// The ffmpeg-made stream, fed in random chunk sizes (partial packets carried over between
// calls), gives the pictures ffmpeg decodes, in a picture area with rows 6144 bytes apart.
TEST_F(H264CodecTest, DecodesRandomChunksLikeFfmpeg) {
    const std::string file = Clip("720p.h264");
    const std::vector<uint8_t> stream = ReadFileBytes(file);
    ASSERT_FALSE(stream.empty());
    const auto reference = ReadPictures(Clip("720p.rgb"), 1280, 720);
    ASSERT_EQ(reference.size(), 25u);

    std::vector<uint8_t> area(kPictureArea);
    H264Decoder decoder(kPictureArea, std::chrono::milliseconds(0));
    ASSERT_TRUE(decoder.Init(area.data()));
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> chunk_size(1, 6000);
    size_t at = 0;
    int calls_without_picture = 0;
    while (at < stream.size()) {
        const int length = std::min<int>(chunk_size(random), static_cast<int>(stream.size() - at));
        const uint64_t before = decoder.PictureCount();
        int width = -1, height = -1;
        const bool written = decoder.Decode(stream.data() + at, length, &width, &height);
        at += static_cast<size_t>(length);
        EXPECT_EQ(written, decoder.PictureCount() > before);
        if (!written) {
            ++calls_without_picture;
            continue;
        }
        ASSERT_EQ(width, 1280);
        ASSERT_EQ(height, 720);
        ASSERT_EQ(decoder.PictureStride(), 6144);
        const size_t index = decoder.PictureCount() - 1;  // the last picture of this call
        ASSERT_LT(index, reference.size());
        EXPECT_LT(MeanDifference(reference[index], area.data(), 1280, 720, 6144), 4.0)
            << "picture " << index << ", chunk seed " << seed;
    }
    EXPECT_GT(calls_without_picture, 0);
    // The last pictures wait in the parser and the decoder for data that never comes.
    EXPECT_GE(decoder.PictureCount(), 20u) << "chunk seed " << seed;
}

TEST_F(H264CodecTest, OneChunkWithManyPicturesWritesThemAll) {
    const std::vector<uint8_t> stream = ReadFileBytes(Clip("720p.h264"));
    std::vector<uint8_t> area(kPictureArea);
    H264Decoder decoder(kPictureArea, std::chrono::milliseconds(0));
    ASSERT_TRUE(decoder.Init(area.data()));
    int width = 0, height = 0;
    ASSERT_TRUE(decoder.Decode(stream.data(), static_cast<int>(stream.size()), &width, &height));
    EXPECT_GE(decoder.PictureCount(), 20u);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
}

// 3 x 2048 x 2048 bytes would not fit the 8 MiB area: the picture is halved.
TEST_F(H264CodecTest, PictureTooLargeForTheAreaIsScaledDown) {
    const std::string file = Clip("1080p.h264");
    const std::vector<uint8_t> stream = ReadFileBytes(file);
    const auto reference = ReadPictures(Clip("1080p-960x540.rgb"), 960, 540);
    ASSERT_FALSE(reference.empty());
    // Exactly the area, so that a write past it is seen by the address sanitizer.
    auto area = std::make_unique<uint8_t[]>(kPictureArea);
    H264Decoder decoder(kPictureArea, std::chrono::milliseconds(0));
    ASSERT_TRUE(decoder.Init(area.get()));
    int width = 0, height = 0;
    ASSERT_TRUE(decoder.Decode(stream.data(), static_cast<int>(stream.size()), &width, &height));
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 540);
    EXPECT_EQ(decoder.PictureStride(), 3072);
    const size_t index = decoder.PictureCount() - 1;
    ASSERT_LT(index, reference.size());
    EXPECT_LT(MeanDifference(reference[index], area.get(), 960, 540, 3072), 6.0);
}

TEST_F(H264CodecTest, UndecodableDataWritesNothingAndLeavesTheSizesAlone) {
    std::vector<uint8_t> area(kPictureArea, 0x5A);
    H264Decoder decoder(kPictureArea, std::chrono::milliseconds(0));
    ASSERT_TRUE(decoder.Init(area.data()));
    std::mt19937 random(3);
    std::vector<uint8_t> garbage(50000);
    for (uint8_t& byte : garbage)
        byte = static_cast<uint8_t>(random());
    int width = -7, height = -7;
    EXPECT_FALSE(decoder.Decode(garbage.data(), static_cast<int>(garbage.size()), &width, &height));
    EXPECT_FALSE(decoder.Decode(garbage.data(), 0, &width, &height));
    EXPECT_EQ(width, -7);
    EXPECT_EQ(height, -7);
    EXPECT_EQ(decoder.PictureCount(), 0u);
    EXPECT_EQ(area[0], 0x5A);

    // A real stream after the garbage still decodes.
    const std::vector<uint8_t> stream = ReadFileBytes(Clip("720p.h264"));
    EXPECT_TRUE(decoder.Decode(stream.data(), static_cast<int>(stream.size()), &width, &height));
    EXPECT_EQ(width, 1280);
}

}  // namespace
}  // namespace quivan::framecodec
