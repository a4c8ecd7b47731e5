// What the video decoder thread needs of the frame codec: the H.264 decoder that writes each
// picture as packed RGB rows, 3 x P bytes apart, into the picture area given to Init.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quivan {

class VideoPictureDecoder {
public:
    virtual ~VideoPictureDecoder() = default;
    virtual bool Init(uint8_t* picture_area) = 0;
    // True when at least one picture was written during the call; the size is the last one's.
    virtual bool Decode(const uint8_t* data, int length, int* width, int* height) = 0;
    virtual void Release() = 0;
};

// Makes the decoder for one video channel; null (with a reason) when it cannot.
using VideoDecoderMaker = std::function<std::unique_ptr<VideoPictureDecoder>(std::string* why)>;

}  // namespace quivan
