// The video decoder of the framecodec library, loaded by full path for one video channel and
// freed when the object goes (after Release).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/shared_library.h"
#include "framecodec/framecodec.h"
#include "host/features/video/video_picture_decoder.h"

namespace quivan {

class FramecodecVideoDecoder : public VideoPictureDecoder {
public:
    // Loads the library and binds H264DecoderInit, H264Decode and H264DecoderRelease; null
    // with a reason when the library or one of them is missing.
    static std::unique_ptr<FramecodecVideoDecoder> Load(const std::filesystem::path& library,
                                                        std::string* why);

    bool Init(uint8_t* picture_area) override { return init_(picture_area); }
    bool Decode(const uint8_t* data, int length, int* width, int* height) override {
        return decode_(data, length, width, height);
    }
    void Release() override { release_(); }

private:
    FramecodecVideoDecoder() = default;

    SharedLibrary library_;
    framecodec::H264DecoderInitFunction* init_ = nullptr;
    framecodec::H264DecodeFunction* decode_ = nullptr;
    framecodec::H264DecoderReleaseFunction* release_ = nullptr;
};

}  // namespace quivan
