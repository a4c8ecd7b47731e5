/*
 * Drains the link on a thread of its own until a receive fails or brings no bytes, then sets quit_
 * to end the channel.
 */
#include "host/features/video/video_idle_worker.h"

#include <vector>

namespace quivan {

namespace {
constexpr int kDropBufferSize = 65536;
}  // namespace

VideoIdleWorker::VideoIdleWorker(const FeatureWorkerContext& context)
    : link_(context.link), quit_(context.quit) {
    thread_ = std::thread([this] {
        std::vector<uint8_t> buffer(kDropBufferSize);
        for (;;) {
            int received = 0;
            Ipv4 sender = 0;
            if (link_.Receive(buffer.data(), kDropBufferSize, &received, &sender) != 0 ||
                received <= 0) {
                break;
            }
        }
        quit_.Set();
    });
}

VideoIdleWorker::~VideoIdleWorker() {
    Stop();
}

void VideoIdleWorker::Stop() {
    // After the first join the thread is no longer joinable, so the destructor may call Stop
    // again.
    if (thread_.joinable())
        thread_.join();
}

}  // namespace quivan
