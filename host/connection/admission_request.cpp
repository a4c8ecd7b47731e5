/*
 * Decodes a packet front to back with one cursor and returns nothing as soon as a field does not
 * fit in the received bytes. The fixed head is checked in one go; the variable fields then pass
 * through TakeCounted in packet order. Bytes after the last field are ignored.
 */
#include "host/connection/admission_request.h"

#include <cstring>

#include "base/utf16.h"

namespace quivan {

namespace {
// Reads fields from a bounded byte range.
class FieldReader {
public:
    FieldReader(const uint8_t* bytes, int length) : bytes_(bytes), length_(length) {}
    bool Has(int count) const { return count >= 0 && offset_ + count <= length_; }
    // Does no check itself, so a Has covering the same bytes must come first.
    const uint8_t* Take(int count) {
        const uint8_t* at = bytes_ + offset_;
        offset_ += count;
        return at;
    }
    // A one-byte length and the bytes it counts.
    bool TakeCounted(const uint8_t** at, int* count) {
        if (!Has(1))
            return false;
        *count = *Take(1);
        if (!Has(*count))
            return false;
        *at = Take(*count);
        return true;
    }

private:
    const uint8_t* bytes_;
    int length_;
    int offset_ = 0;
};
}  // namespace

std::optional<AdmissionRequest> ParseAdmissionRequest(const uint8_t* packet, int length) {
    FieldReader reader(packet, length);
    AdmissionRequest request;
    // One command byte, one link byte and eight id bytes: this covers the three reads below.
    if (!reader.Has(10))
        return std::nullopt;
    request.command = *reader.Take(1);
    request.link_kind = *reader.Take(1);
    std::memcpy(request.id.data(), reader.Take(8), 8);
    const uint8_t* at = nullptr;
    int count = 0;
    if (!reader.TakeCounted(&at, &count))
        return std::nullopt;
    request.name_length = static_cast<uint8_t>(count);
    // The count comes from a single byte, so it is at most 255 and fits the 256-byte array.
    std::memcpy(request.name.data(), at, static_cast<size_t>(count));
    if (!reader.TakeCounted(&at, &count))
        return std::nullopt;
    request.version.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(count));
    if (!reader.TakeCounted(&at, &count))
        return std::nullopt;
    request.os.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(count));
    // Other commands leave password unset, which CheckAdmission tells apart from an empty one.
    if (request.command == kCmdConnectWithPasswordCode) {
        if (!reader.TakeCounted(&at, &count))
            return std::nullopt;
        request.password =
            std::string(reinterpret_cast<const char*>(at), static_cast<size_t>(count));
    }
    return request;
}

std::u16string PhoneNameText(const AdmissionRequest& request) {
    return Utf16LeBytesToString(request.name.data(), request.name_length);
}

}  // namespace quivan
