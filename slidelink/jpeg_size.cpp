/*
 * Walks the segments of a JPEG file up to the first frame header and reads the picture size there.
 * An unreadable file counts as empty and gives false, and size is written on success only.
 */
#include "slidelink/jpeg_size.h"

#include <vector>

#include "base/byte_order.h"
#include "base/regular_file.h"

namespace quivan::slidelink {

bool ReadJpegSize(const std::filesystem::path& file, JpegSize& size) {
    const std::vector<uint8_t> bytes = ReadWholeFile(file).value_or(std::vector<uint8_t>());
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF)
            return false;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const size_t length = ReadBE16(&bytes[at + 2]);
        // C4, C8 and CC lie in the frame range but do not start a frame.
        const bool frame_header =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame_header) {
            if (at + 9 > bytes.size() || length < 7)
                return false;
            size.height = ReadBE16(&bytes[at + 5]);
            size.width = ReadBE16(&bytes[at + 7]);
            return true;
        }
        if (marker == 0xD9 || marker == 0xDA || length < 2)
            return false;  // no frame before data
        // The length counts its own two bytes but not the two of the marker.
        at += 2 + length;
    }
    return false;
}

}  // namespace quivan::slidelink
