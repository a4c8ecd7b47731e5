// The update information: the decrypted text of key=value lines ("server_ver=3.1.0\r\n") and
// the look-ups of its values.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "webagent/update_cipher.h"

namespace quivan::webagent {

class UpdateInformation {
public:
    static constexpr size_t kCapacity = 8192;
    // The body is decrypted in pieces of this size, a multiple of the cipher block.
    static constexpr size_t kPieceSize = 992;

    // Replaces the text with the body decrypted under key. A body that does not decrypt leaves
    // an empty text and still counts as done; false only when the cipher cannot be set up or
    // the text would not fit.
    bool Decrypt(const AesKey& key, const uint8_t* body, size_t length);

    // Copies the value of the first occurrence of key (a plain substring search): after the
    // next "=", up to the next CR LF. No terminating zero is written. False when the key, the
    // "=" or the CR LF is missing, or the value is not shorter than buffer_length.
    bool GetValue(std::string_view key, char* buffer, int buffer_length) const;

    // The leading decimal number of the "showads" value; 0 when missing, not a number, or 8
    // characters or longer.
    int AdsNeedToShow() const;

    // The text up to its first zero byte.
    std::string_view Text() const;

private:
    std::array<char, kCapacity> text_{};
};

}  // namespace quivan::webagent
