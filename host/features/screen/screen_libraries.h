// The libraries a screen stream loads from the host's own folder for as long as it runs:
// framecodec (its compressor or its H.264 encoder) and, where the system injects touch,
// touchinject. Each is bound by export name; a missing library or export is a log line.
#pragma once

#include <filesystem>
#include <string>

#include "base/shared_library.h"
#include "framecodec/framecodec.h"
#include "host/features/screen/touch_injection_route.h"
#include "protocol/touch.h"

namespace quivan {

// touchinject's exports (its header cannot sit beside framecodec's: both declare an Init).
using TouchinjectInitFunction = bool(int max_count);
using TouchinjectSendFunction = bool(int count, const unsigned char* records);

struct CompressorExports {
    framecodec::FramecodecInitFunction* init = nullptr;
    framecodec::CompressFunction* compress = nullptr;
};

struct H264EncoderExports {
    framecodec::H264InitFunction* init = nullptr;
    framecodec::H264EncodeFunction* encode = nullptr;
    framecodec::H264ReleaseFunction* release = nullptr;
};

// Loads framecodec from `directory` into `library` and binds the compressor; false, with a
// log line, when the library or an export is missing.
bool LoadCompressor(const std::filesystem::path& directory, SharedLibrary& library,
                    CompressorExports& exports);
// The same for the H.264 encoder.
bool LoadH264Encoder(const std::filesystem::path& directory, SharedLibrary& library,
                     H264EncoderExports& exports);

// touchinject for one stream: loaded, initialised for 20 contacts and attached to the touch
// route; detached and freed by Release (or the destructor).
class TouchInjectionLoan {
public:
    static constexpr int kMaxContacts = kMaxTouchContacts;

    TouchInjectionLoan() = default;
    ~TouchInjectionLoan() { Release(); }
    TouchInjectionLoan(const TouchInjectionLoan&) = delete;
    TouchInjectionLoan& operator=(const TouchInjectionLoan&) = delete;

    // True when touch now goes to the library. A library that is missing, lacks an export or
    // refuses to initialise leaves touch on the mouse path (with a log line).
    bool Take(const std::filesystem::path& directory, TouchInjectionRoute& route);
    void Release();

private:
    SharedLibrary library_;
    TouchInjectionRoute* route_ = nullptr;
};

}  // namespace quivan
