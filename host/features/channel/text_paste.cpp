/*
 * Gathers the chunks of a pasted text and hands the text back once, when its last chunk is in.
 * Take returns a text that fits one chunk at once; otherwise it moves between two states under
 * lock_: idle, with buffer_ empty, and accumulating, with buffer_ holding fewer than total_ bytes.
 * A total that is too small or does not match returns it to idle.
 */
#include "host/features/channel/text_paste.h"

#include <algorithm>

#include "base/byte_order.h"
#include "base/log.h"

namespace quivan {

namespace {

// The text of bytes up to its first zero unit, at most max_units.
std::u16string TextUpToZero(const uint8_t* bytes, size_t byte_count, size_t max_units) {
    std::u16string text;
    // An odd last byte is left out: 1017 bytes give at most 508 units.
    size_t limit = std::min(max_units, byte_count / 2);
    for (size_t i = 0; i < limit; ++i) {
        uint16_t unit = ReadLE16(bytes + 2 * i);
        if (unit == 0)
            break;
        text += static_cast<char16_t>(unit);
    }
    return text;
}

}  // namespace

std::optional<std::u16string> TextPaste::Take(const CommandPacket& packet) {
    const PasteChunkView parsed = ParsePasteChunk(packet);
    const uint8_t* chunk = parsed.text;
    const uint32_t announced = parsed.total;
    std::lock_guard lock(lock_);
    if (announced < 2) {
        Log("paste: a text of total length %u dropped", announced);
        accumulating_ = false;
        buffer_.clear();
        return std::nullopt;
    }
    const uint32_t total = announced - 2;
    if (!accumulating_) {
        if (total <= kPasteChunkBytes)
            return TextUpToZero(chunk, kPasteChunkBytes, kPasteChunkBytes / 2);
        // The buffer grows with the chunks that arrive, never ahead of them.
        accumulating_ = true;
        total_ = total;
        buffer_.assign(chunk, chunk + kPasteChunkBytes);
        return std::nullopt;
    }
    // The chunk that disagrees is dropped too; it does not begin a new text.
    if (total != total_) {
        Log("paste: a chunk for a text of %u bytes while %u are gathered: text dropped", total,
            total_);
        accumulating_ = false;
        buffer_.clear();
        return std::nullopt;
    }
    // This cannot wrap, since a chunk is stored whole only while more than that is left. A total
    // of 2500 grows to 1017, then 2034, and then takes the last 466 bytes.
    const size_t left = total_ - buffer_.size();
    if (left > kPasteChunkBytes) {
        buffer_.insert(buffer_.end(), chunk, chunk + kPasteChunkBytes);
        return std::nullopt;
    }
    buffer_.insert(buffer_.end(), chunk, chunk + left);
    std::u16string text = TextUpToZero(buffer_.data(), buffer_.size(), total_ / 2);
    accumulating_ = false;
    buffer_.clear();
    buffer_.shrink_to_fit();
    return text;
}

size_t TextPaste::Accumulated() const {
    std::lock_guard lock(lock_);
    return buffer_.size();
}

}  // namespace quivan
