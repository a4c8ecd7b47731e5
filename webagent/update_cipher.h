// The cryptography of the update-information file: an AES-128 key derived from the shared key
// material through MD5, and AES-128-CBC decryption with a zero IV and PKCS #7 padding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace quivan::webagent {

using AesKey = std::array<uint8_t, 16>;

// The key derivation of the file format: d = MD5(material); the key is the first 16 bytes of
// MD5(d XOR a 64-byte block of 0x36). Nothing when the hash is not available.
std::optional<AesKey> DeriveUpdateKey(std::span<const uint8_t> material);

// AES-128-CBC decryption, fed in pieces; the chaining state carries over between pieces.
class Aes128CbcDecryptor {
public:
    static constexpr size_t kBlockSize = 16;

    Aes128CbcDecryptor();
    ~Aes128CbcDecryptor();
    Aes128CbcDecryptor(const Aes128CbcDecryptor&) = delete;
    Aes128CbcDecryptor& operator=(const Aes128CbcDecryptor&) = delete;

    // Starts with the key and an all-zero IV. False when the cipher cannot be set up.
    bool Start(const AesKey& key);
    // Decrypts a piece into out, which must hold length + kBlockSize bytes; *written is the
    // plain text produced. With final, the padding is checked and removed. False when the
    // text does not decrypt (bad length or padding).
    bool Decrypt(const uint8_t* in, size_t length, bool final, uint8_t* out, size_t* written);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quivan::webagent
