// The H.264 screen stream: three threads.
//   capture  copies the whole screen at its own size at most every 40 ms and hands the latest
//            copy to the encoder (frame copy buffer, capture mutex, frame ready);
//   encoder  loads framecodec, encodes each fresh copy scaled to the chosen picture size (the
//            time stamp counts the encodes from 0) and puts each access unit into the send
//            buffer (send mutex, packet ready);
//   sender   sends each access unit with its 4-byte length.
// The capture thread never waits for the encoder, so frames are dropped rather than queued;
// the encoder waits until the sender has sent the previous access unit, so none is lost.
// The cursor is not drawn in this mode.
//
// The stream ends by itself (and sets the quit event) when the screen cannot be read,
// framecodec cannot be loaded or a send fails; it ends on the stop event otherwise.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "base/manual_reset_event.h"
#include "host/connection/phone_link.h"
#include "host/features/channel/feature_workers.h"
#include "host/features/screen/picture_size.h"
#include "host/features/screen/screen_stream_environment.h"

namespace quivan {

class H264ScreenStream : public FeatureWorker {
public:
    // Time between two screen copies: 25 copies a second, the encoder's time base.
    static constexpr std::chrono::milliseconds kCapturePeriod{40};

    H264ScreenStream(const FeatureWorkerContext& context,
                     const ScreenStreamEnvironment& environment);
    ~H264ScreenStream() override;

    // Reads the screen's size, makes the buffers and starts the threads. False, with a log
    // line and the quit event set, when the screen cannot be read or the picture is refused.
    bool Start();
    // The link must have been shut down, so that a pending send returns.
    void Stop() override;

    PictureSize Picture() const { return picture_; }

private:
    void RunCapture();
    void RunEncoder();
    void RunSender();
    // Waits for the stop event up to `time`; true when it is set.
    bool StopWithin(std::chrono::nanoseconds time);
    // Marks the stream as ending and wakes every waiting thread.
    void SetStopping();

    PhoneLink& link_;
    ManualResetEvent& quit_;
    ManualResetEvent& stop_;
    const ScreenStreamEnvironment environment_;
    const PictureSize requested_;
    const int bit_rate_;

    ScreenSize screen_;
    PictureSize picture_;
    size_t stride_ = 0;  // bytes per row of a screen copy

    // The capture thread's own copy of the screen.
    std::vector<uint8_t> bitmap_;

    // Between capture and encoder.
    std::mutex capture_mutex_;
    std::condition_variable frame_changed_;
    std::vector<uint8_t> frame_copy_;
    bool frame_ready_ = false;

    // Between encoder and sender: the encoder writes the buffer only while no access unit
    // waits in it, the sender reads it only while one does.
    std::mutex send_mutex_;
    std::condition_variable packet_changed_;
    std::vector<uint8_t> send_buffer_;
    size_t send_length_ = 0;
    bool packet_ready_ = false;

    bool stopping_ = false;  // under both mutexes
    std::thread capture_;
    std::thread encoder_;
    std::thread sender_;
};

}  // namespace quivan
