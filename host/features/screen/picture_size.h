// Sizes of the pictures streamed from the screen.
#pragma once

namespace quivan {

struct PictureSize {
    int width = 0;
    int height = 0;
    bool operator==(const PictureSize&) const = default;
};

// The streamed picture: the requested size when its area is below the screen's, otherwise the
// screen's own size. The aspect ratio is not adjusted. A request with a dimension below 1 is
// no size at all and gives the screen's size.
PictureSize ChooseStreamPictureSize(PictureSize requested, PictureSize screen);

// H.264 with 4:2:0 chroma needs even dimensions: each odd one grows by one.
PictureSize EvenPictureSize(PictureSize size);

}  // namespace quivan
