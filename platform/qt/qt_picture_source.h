// PictureSource over the PNG files beside the program (res/NAME.png).
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/canvas.h"

namespace quivan {

// The file name (without ".png") of a resource id; empty for none.
using PngNamer = std::function<std::string(int resource_id)>;

class QtPictureSource : public PictureSource {
public:
    QtPictureSource(std::filesystem::path folder, PngNamer name_of)
        : folder_(std::move(folder)), name_of_(std::move(name_of)) {}
    std::unique_ptr<Picture> LoadPng(int resource_id) override;
    std::unique_ptr<Picture> FromBitmap(const MonoBitmap& bitmap) override;
    std::filesystem::path PathOf(int resource_id) const;

private:
    std::filesystem::path folder_;
    PngNamer name_of_;
};

}  // namespace quivan
