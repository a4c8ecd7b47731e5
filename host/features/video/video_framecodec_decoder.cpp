/*
 * Loads the framecodec library and looks up its three H.264 functions. A decoder is returned only
 * when all three are found, so its methods can call the pointers unchecked.
 */
#include "host/features/video/video_framecodec_decoder.h"

namespace quivan {

std::unique_ptr<FramecodecVideoDecoder> FramecodecVideoDecoder::Load(
    const std::filesystem::path& library, std::string* why) {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<FramecodecVideoDecoder> decoder(new FramecodecVideoDecoder());
    if (!decoder->library_.Load(library)) {
        if (why)
            *why = decoder->library_.Error();
        return nullptr;
    }
    decoder->init_ =
        decoder->library_.FindFunction<framecodec::H264DecoderInitFunction>("H264DecoderInit");
    decoder->decode_ = decoder->library_.FindFunction<framecodec::H264DecodeFunction>("H264Decode");
    decoder->release_ = decoder->library_.FindFunction<framecodec::H264DecoderReleaseFunction>(
        "H264DecoderRelease");
    if (!decoder->init_ || !decoder->decode_ || !decoder->release_) {
        if (why)
            *why = library.string() + " lacks the H.264 decoder exports";
        // Returning null destroys the decoder along with its library_ member.
        return nullptr;
    }
    return decoder;
}

}  // namespace quivan
