// The worker of a video channel that shows nothing (its start command had codec 0, or the
// renderer could not be had): it reads and drops whatever the phone sends, which is video and
// never back-channel commands, and ends the channel when the phone closes the connection.
#pragma once

#include <thread>

#include "base/manual_reset_event.h"
#include "host/connection/phone_link.h"
#include "host/features/channel/feature_workers.h"

namespace quivan {

class VideoIdleWorker : public FeatureWorker {
public:
    explicit VideoIdleWorker(const FeatureWorkerContext& context);
    ~VideoIdleWorker() override;
    // The feature connection must have been shut down, so that the receive returns.
    void Stop() override;

private:
    PhoneLink& link_;
    ManualResetEvent& quit_;
    std::thread thread_;
};

}  // namespace quivan
