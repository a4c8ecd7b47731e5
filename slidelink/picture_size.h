// The pixel size a slide picture is exported at.
#pragma once

namespace quivan::slidelink {

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The picture is never wider than the slide's width in points and keeps the slide's aspect
// ratio: width is capped at the slide width, and height follows from width (single precision,
// truncated). Without a usable slide size the asked size stays.
PictureSize FitPictureSize(int width, int height, float slide_width, float slide_height);

// Converts a length in 1/100 mm (the office's unit) to points.
float HundredthMillimetresToPoints(int length);

}  // namespace quivan::slidelink
