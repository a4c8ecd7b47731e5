/*
 * Turns admission requests into bytes and back. Parsing walks the packet with one reader whose
 * position moves past each field, so the fields must be taken in wire order and checked with Has
 * before Take. The command byte decides whether a password field is expected at the end.
 * Serializing writes the same order and shortens fields that their one-byte length could not
 * count.
 */
#include "protocol/admission_request.h"

#include <algorithm>
#include <cstring>

#include "base/utf16.h"
#include "protocol/command_codes.h"

namespace quivan {

namespace {

constexpr size_t kLongestField = 255;
constexpr int kLinkKindOffset = 1;

// Reads fields from a bounded byte range.
class FieldReader {
public:
    FieldReader(const uint8_t* bytes, int length) : bytes_(bytes), length_(length) {}
    // The sum may equal the length, so a field may end exactly at the last byte, and a zero count
    // passes even when nothing is left.
    bool Has(int count) const { return count >= 0 && offset_ + count <= length_; }
    // Does no check of its own: the caller must have asked Has for the same count first.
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
        // When this fails the length byte is already consumed, so the reader cannot be used to try
        // the field again; the parser gives up at that point.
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

void AppendCounted(std::vector<uint8_t>& packet, std::string_view bytes) {
    // Cutting comes before the cast, since 300 cast to a byte would announce 44 bytes and shift
    // the fields after it.
    const size_t count = std::min(bytes.size(), kLongestField);
    packet.push_back(static_cast<uint8_t>(count));
    packet.insert(packet.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count));
}

}  // namespace

std::optional<AdmissionRequest> ParseAdmissionRequest(const uint8_t* packet, int length) {
    FieldReader reader(packet, length);
    AdmissionRequest request;
    // One check covers the fixed part, command, link kind and the 8-byte id: 10 bytes, so the
    // three takes below need none.
    if (!reader.Has(2 + static_cast<int>(request.id.size())))
        return std::nullopt;
    request.command = *reader.Take(1);
    request.link_kind = *reader.Take(1);
    std::memcpy(request.id.data(), reader.Take(static_cast<int>(request.id.size())),
                request.id.size());
    const uint8_t* at = nullptr;
    int count = 0;
    if (!reader.TakeCounted(&at, &count))
        return std::nullopt;
    request.name_length = static_cast<uint8_t>(count);
    // A length byte counts to 255 at most and the array holds 256, so the copy fits and the rest
    // stays zero.
    std::memcpy(request.name.data(), at, static_cast<size_t>(count));
    if (!reader.TakeCounted(&at, &count))
        return std::nullopt;
    request.version.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(count));
    if (!reader.TakeCounted(&at, &count))
        return std::nullopt;
    request.os.assign(reinterpret_cast<const char*>(at), static_cast<size_t>(count));
    // Other command values are not rejected here; they parse like 18, without a password. Bytes
    // after the last field are ignored.
    if (request.command == kCmdConnectWithPassword) {
        if (!reader.TakeCounted(&at, &count))
            return std::nullopt;
        request.password =
            std::string(reinterpret_cast<const char*>(at), static_cast<size_t>(count));
    }
    return request;
}

uint8_t AdmissionRequestLinkKind(const uint8_t* packet, int length) {
    return length > kLinkKindOffset ? packet[kLinkKindOffset] : 0;
}

std::u16string PhoneNameText(const AdmissionRequest& request) {
    return Utf16LeBytesToString(request.name.data(), request.name_length);
}

std::vector<uint8_t> SerializeAdmissionRequest(uint8_t link_kind, const PhoneId& id,
                                               std::u16string_view name, std::string_view version,
                                               std::string_view os,
                                               const std::optional<std::string>& password) {
    std::vector<uint8_t> packet(2 + id.size());
    // An empty password still counts as one: it gives command 17 and a password length of 0. Only
    // nullopt gives 18.
    packet[0] =
        static_cast<uint8_t>(password ? kCmdConnectWithPassword : kCmdConnectWithoutPassword);
    packet[1] = link_kind;
    std::copy(id.begin(), id.end(), packet.begin() + 2);
    std::string name_bytes;
    // 255 / 2 is 127 units, or 254 bytes. Left to AppendCounted, a long name would be cut at 255
    // bytes, in the middle of a unit.
    for (char16_t unit : name.substr(0, kLongestField / 2)) {
        name_bytes += static_cast<char>(unit & 0xFF);
        name_bytes += static_cast<char>(unit >> 8);
    }
    AppendCounted(packet, name_bytes);
    AppendCounted(packet, version);
    AppendCounted(packet, os);
    if (password)
        AppendCounted(packet, *password);
    return packet;
}

}  // namespace quivan
