// The objects that QuivanHost and glview share for the video: their names, the picture area
// and the command area, and the commands the host writes into the latter.
//
// Picture area: packed RGB, 3 bytes a pixel (red, green, blue), top row first, each row
// 3 x P bytes where P = VideoTextureSide(width).
//
// Command area, 32-bit little-endian words:
//   offset 0  command: kRendererCommandPictureSize, kRendererCommandQuit, kRendererCommandControl
//   offset 4  picture size: width in pixels; control: the control value in the first byte
//   offset 8  picture size: height in pixels
//   offset 12 not used (504 bytes)
//
// The host writes a command and then sets the command event; the renderer resets the event and
// then reads the command, so a command written meanwhile raises the event again and is read
// on the next frame. Commands are not queued: a newer one replaces an unread one, except the
// quit: once written it stays, and later size or control commands are refused.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace quivan {

inline constexpr char kVideoPictureAreaName[] = "QUIVAN_SHAREMEMORY_VIDEOPICTURE";
inline constexpr char kRendererCommandAreaName[] = "QUIVAN_SHAREMEMORY_COMMANDDATA";
inline constexpr char kRendererCommandEventName[] = "QUIVAN_INTRAPROCESS_EVENT_COMMAND";

inline constexpr size_t kVideoPictureAreaSize = 8388608;
inline constexpr size_t kRendererCommandAreaSize = 516;
inline constexpr int kVideoBytesPerPixel = 3;

inline constexpr size_t kRendererCommandOffset = 0;
inline constexpr size_t kRendererWidthOffset = 4;
inline constexpr size_t kRendererControlOffset = 4;
inline constexpr size_t kRendererHeightOffset = 8;

inline constexpr uint32_t kRendererCommandPictureSize = 0;
inline constexpr uint32_t kRendererCommandQuit = 1;
inline constexpr uint32_t kRendererCommandControl = 2;

inline constexpr uint8_t kControlUpright = 0;
inline constexpr uint8_t kControlRotatePlus90 = 1;
inline constexpr uint8_t kControlRotateMinus90 = 3;

// The renderer's picture size until the host announces one.
inline constexpr int kInitialVideoWidth = 640;
inline constexpr int kInitialVideoHeight = 400;

// The smallest power of two, at least 2, not below `pixels` (1 -> 2, 1280 -> 2048). Sides above
// 2^30 are not pictures; they give 0.
constexpr uint32_t VideoTextureSide(uint32_t pixels) {
    if (pixels > (1u << 30))
        return 0;
    return pixels <= 2 ? 2 : std::bit_ceil(pixels);
}

// Bytes from one picture row to the next in the picture area.
constexpr size_t VideoPictureRowBytes(uint32_t width) {
    return static_cast<size_t>(kVideoBytesPerPixel) * VideoTextureSide(width);
}

// What the renderer reads from the command area.
struct RendererCommand {
    uint32_t command = 0;
    uint32_t width = 0;   // picture size
    uint32_t height = 0;  // picture size
    uint8_t control = 0;  // control command
};

namespace video_bridge_detail {

static_assert(std::endian::native == std::endian::little,
              "the command area's words are the machine's own little-endian words");
static_assert(std::atomic_ref<uint32_t>::is_always_lock_free);

// The command area is mapped page-aligned and every field is a whole aligned word, so each is
// accessed as one atomic word: writers in several host threads and the renderer's process
// never see half a word.
inline std::atomic_ref<uint32_t> Word(uint8_t* area, size_t offset) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(area + offset));
}

// Stores the fields, then the command word unless a quit is already there.
inline bool WriteCommand(uint8_t* area, uint32_t command, uint32_t field4, uint32_t field8) {
    auto word = Word(area, kRendererCommandOffset);
    uint32_t current = word.load(std::memory_order_acquire);
    if (current == kRendererCommandQuit)
        return false;
    Word(area, 4).store(field4, std::memory_order_relaxed);
    Word(area, 8).store(field8, std::memory_order_relaxed);
    while (!word.compare_exchange_weak(current, command, std::memory_order_acq_rel)) {
        if (current == kRendererCommandQuit)
            return false;
    }
    return true;
}

}  // namespace video_bridge_detail

// Writes the picture size command; false (nothing changed) when a quit is pending.
inline bool WritePictureSizeCommand(uint8_t* area, uint32_t width, uint32_t height) {
    return video_bridge_detail::WriteCommand(area, kRendererCommandPictureSize, width, height);
}

// Writes the control command with its value; false when a quit is pending.
inline bool WriteControlCommand(uint8_t* area, uint8_t control) {
    return video_bridge_detail::WriteCommand(area, kRendererCommandControl, control, 0);
}

// Writes the quit command; it stays in the area for good.
inline void WriteQuitCommand(uint8_t* area) {
    video_bridge_detail::Word(area, kRendererCommandOffset)
        .store(kRendererCommandQuit, std::memory_order_release);
}

inline RendererCommand ReadRendererCommand(uint8_t* area) {
    RendererCommand read;
    read.command =
        video_bridge_detail::Word(area, kRendererCommandOffset).load(std::memory_order_acquire);
    uint32_t field4 = video_bridge_detail::Word(area, 4).load(std::memory_order_relaxed);
    read.width = field4;
    read.height = video_bridge_detail::Word(area, 8).load(std::memory_order_relaxed);
    read.control = static_cast<uint8_t>(field4 & 0xFF);  // the first byte of a little-endian word
    return read;
}

}  // namespace quivan
