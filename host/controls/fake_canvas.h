// For tests: a canvas that records what was drawn, pictures that are only a size and a
// name, and a control host that records the messages and cursors it was sent.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/controls/control_host.h"
#include "platform/canvas.h"

namespace quivan {

class FakePicture : public Picture {
public:
    FakePicture(std::string name, int width, int height)
        : name_(std::move(name)), width_(width), height_(height) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    int width_, height_;
};

class FakeCanvas : public Canvas {
public:
    struct PictureCall {
        std::string name;
        RectF destination;
    };
    struct TextCall {
        std::u16string text;
        RectF box;
        TextFormat format;
    };

    void DrawPicture(const Picture& picture, const RectF& destination) override {
        const auto* fake = dynamic_cast<const FakePicture*>(&picture);
        pictures.push_back({fake ? fake->Name() : "?", destination});
    }
    TextExtent DrawText(std::u16string_view text, const RectF& box,
                        const TextFormat& format) override {
        texts.push_back({std::u16string(text), box, format});
        return MeasureText(text, box, format);
    }
    // What measure says, or that the text takes exactly its box.
    TextExtent MeasureText(std::u16string_view text, const RectF& box,
                           const TextFormat& format) override {
        return measure ? measure(text, box, format) : TextExtent{box.w, box.h};
    }
    void Clear() {
        pictures.clear();
        texts.clear();
    }

    std::vector<PictureCall> pictures;
    std::vector<TextCall> texts;
    std::function<TextExtent(std::u16string_view, const RectF&, const TextFormat&)> measure;
};

// Pictures of the sizes the test gives, named by resource id; unknown ids are 0 x 0.
class FakePictureSource : public PictureSource {
public:
    std::map<int, std::pair<int, int>> sizes;
    std::unique_ptr<Picture> LoadPng(int resource_id) override {
        auto found = sizes.find(resource_id);
        auto [width, height] = found != sizes.end() ? found->second : std::pair<int, int>{0, 0};
        return std::make_unique<FakePicture>(std::to_string(resource_id), width, height);
    }
    // Named "bitmap" with the bitmap's size.
    std::unique_ptr<Picture> FromBitmap(const MonoBitmap& bitmap) override {
        return std::make_unique<FakePicture>("bitmap", bitmap.Width(), bitmap.Height());
    }
};

class FakeControlHost : public ControlHost {
public:
    struct Message {
        uint32_t message;
        uint32_t wparam;
        bool operator==(const Message&) const = default;
    };
    void SendControlMessage(uint32_t message, uint32_t wparam) override {
        messages.push_back({message, wparam});
    }
    void SetCursor(CursorShape shape) override { cursors.push_back(shape); }

    std::vector<uint32_t> Clicks() const {
        std::vector<uint32_t> ids;
        for (const Message& m : messages) {
            if (m.message == kMsgControlClicked)
                ids.push_back(m.wparam);
        }
        return ids;
    }
    int Repaints() const {
        int count = 0;
        for (const Message& m : messages)
            count += m.message == kMsgRedrawRequest;
        return count;
    }
    void Clear() {
        messages.clear();
        cursors.clear();
    }

    std::vector<Message> messages;
    std::vector<CursorShape> cursors;
};

}  // namespace quivan
