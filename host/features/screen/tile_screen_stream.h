// The tile-difference ("Compress") screen stream: one thread that stretches the screen into a
// picture of the chosen size with the cursor drawn in, turns the tiles that changed since the
// last picture into a tile-difference stream, compresses it with framecodec's LZO1X-1 and
// sends it as one frame (header, then body). An unchanged screen sends nothing. Captures are
// paced to 1000 div rate milliseconds.
//
// The stream ends by itself (and sets the quit event) when framecodec cannot be loaded, the
// screen cannot be read or a send fails; it ends on the stop event otherwise.
#pragma once

#include <thread>

#include "base/manual_reset_event.h"
#include "host/connection/phone_link.h"
#include "host/features/channel/feature_workers.h"
#include "host/features/screen/picture_size.h"
#include "host/features/screen/screen_stream_environment.h"

namespace quivan {

class TileScreenStream : public FeatureWorker {
public:
    TileScreenStream(const FeatureWorkerContext& context,
                     const ScreenStreamEnvironment& environment);
    ~TileScreenStream() override;

    void Start();
    // The link must have been shut down, so that a pending send returns.
    void Stop() override;

private:
    void Run();
    // True when the loop ended on the stop event, false when the stream failed.
    bool Stream();
    bool SendWhole(const uint8_t* bytes, size_t length);

    PhoneLink& link_;
    ManualResetEvent& quit_;
    ManualResetEvent& stop_;
    const ScreenStreamEnvironment environment_;
    const PictureSize requested_;
    const int rate_;
    std::thread thread_;
};

}  // namespace quivan
