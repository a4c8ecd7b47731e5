/*
 * Decrypts a body into a fixed text buffer and answers look-ups of key=value lines in it. Decrypt
 * feeds the body piece by piece to an Aes128CbcDecryptor and appends each output to the buffer;
 * the look-ups read it through Text. Before the first Decrypt, and after a body that does not
 * decrypt, the text is empty and look-ups find nothing.
 */
#include "webagent/update_information.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace quivan::webagent {

bool UpdateInformation::Decrypt(const AesKey& key, const uint8_t* body, size_t length) {
    Aes128CbcDecryptor decryptor;
    if (!decryptor.Start(key))
        return false;
    text_.fill(0);
    // One block larger than a piece, as a decryptor may also give out a block held back from the
    // call before.
    std::array<uint8_t, kPieceSize + Aes128CbcDecryptor::kBlockSize> work;
    size_t used = 0;
    size_t offset = 0;
    do {
        // An empty body still takes one turn, as a final piece of length 0, which the decryptor
        // refuses. A body of 8192 bytes makes eight pieces of 992 and a last one of 256.
        size_t piece = std::min(kPieceSize, length - offset);
        bool final = offset + piece == length;
        size_t written = 0;
        if (used >= kCapacity)
            return false;
        if (!decryptor.Decrypt(body + offset, piece, final, work.data(), &written)) {
            // Wrong key, bad length or bad padding: nothing usable.
            text_.fill(0);
            return true;
        }
        if (written > kCapacity - used)
            return false;
        std::memcpy(text_.data() + used, work.data(), written);
        used += written;
        offset += piece;
    } while (offset < length);
    return true;
}

std::string_view UpdateInformation::Text() const {
    // A text that fills the buffer has no zero byte, so the buffer size must bound the search.
    return {text_.data(), strnlen(text_.data(), text_.size())};
}

bool UpdateInformation::GetValue(std::string_view key, char* buffer, int buffer_length) const {
    if (key.empty() || buffer == nullptr || buffer_length <= 0)
        return false;
    std::string_view text = Text();
    size_t at = text.find(key);
    if (at == std::string_view::npos)
        return false;
    size_t equals = text.find('=', at);
    if (equals == std::string_view::npos)
        return false;
    size_t end = text.find("\r\n", equals + 1);
    if (end == std::string_view::npos)
        return false;
    // For "server_ver=3.1.0\r\n" at the start of the text, equals is 10 and end is 16, so length
    // is 5 and a buffer of 5 is refused.
    size_t length = end - (equals + 1);
    if (length >= static_cast<size_t>(buffer_length))
        return false;
    std::memcpy(buffer, text.data() + equals + 1, length);
    return true;
}

int UpdateInformation::AdsNeedToShow() const {
    // GetValue copies at most 7 characters here, so a zero is left for atoi to stop at. After a
    // failed look-up the value is still empty and gives 0.
    char value[8] = {};
    GetValue("showads", value, sizeof value);
    return std::atoi(value);
}

}  // namespace quivan::webagent
