// The update-information cryptography on OpenSSL's EVP interface.
#include <openssl/evp.h>

#include <climits>

#include "webagent/update_cipher.h"

namespace quivan::webagent {

namespace {

// False when the digest cannot be computed, for example because the library offers no MD5. The
// array reference makes the compiler refuse a buffer of any size but 16 bytes.
bool Md5(const uint8_t* data, size_t length, uint8_t (&digest)[16]) {
    unsigned int digest_length = 0;
    return EVP_Digest(data, length, digest, &digest_length, EVP_md5(), nullptr) == 1 &&
           digest_length == 16;
}

}  // namespace

// Hashes the material, XORs the digest into a 64-byte pad and hashes that pad. CryptDeriveKey does
// the same with an MD5 hash, so one encrypted body serves both back ends.
std::optional<AesKey> DeriveUpdateKey(std::span<const uint8_t> material) {
    uint8_t digest[16];
    if (!Md5(material.data(), material.size(), digest))
        return std::nullopt;
    // The first of the two hashed blocks (0x36 ^ d) already gives all 16 key bytes; the
    // second (0x5C ^ d) only extends the derived material beyond what AES-128 uses.
    uint8_t block[64];
    // Past the 16 digest bytes the pad stays 0x36; a digest byte of 0x01 becomes 0x37.
    for (size_t i = 0; i < sizeof block; ++i) {
        block[i] = static_cast<uint8_t>(0x36 ^ (i < sizeof digest ? digest[i] : 0));
    }
    uint8_t first[16];
    if (!Md5(block, sizeof block, first))
        return std::nullopt;
    AesKey key;
    std::copy(std::begin(first), std::end(first), key.begin());
    return key;
}

struct Aes128CbcDecryptor::State {
    // Null when the allocation fails: Start reports that, and EVP_CIPHER_CTX_free accepts null.
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    ~State() { EVP_CIPHER_CTX_free(context); }
};

Aes128CbcDecryptor::Aes128CbcDecryptor() : state_(std::make_unique<State>()) {}
Aes128CbcDecryptor::~Aes128CbcDecryptor() = default;

// Must succeed before Decrypt is called. Initialising the same context again drops the chaining
// state and any held-back block of an earlier body.
bool Aes128CbcDecryptor::Start(const AesKey& key) {
    static constexpr uint8_t kZeroIv[kBlockSize] = {};
    return state_->context != nullptr && EVP_DecryptInit_ex(state_->context, EVP_aes_128_cbc(),
                                                            nullptr, key.data(), kZeroIv) == 1;
}

bool Aes128CbcDecryptor::Decrypt(const uint8_t* in, size_t length, bool final, uint8_t* out,
                                 size_t* written) {
    *written = 0;
    if (length > INT_MAX - kBlockSize)
        return false;
    int produced = 0;
    // An empty final piece skips the update and fails in EVP_DecryptFinal_ex, which finds no
    // padding block.
    if (length > 0 &&
        EVP_DecryptUpdate(state_->context, out, &produced, in, static_cast<int>(length)) != 1) {
        return false;
    }
    *written = static_cast<size_t>(produced);
    // Until the final call OpenSSL holds back the last whole block, since it may be padding: a
    // first piece of 992 bytes writes 976, the next 992 bytes write 992.
    if (!final)
        return true;
    int tail = 0;
    if (EVP_DecryptFinal_ex(state_->context, out + produced, &tail) != 1)
        return false;
    *written += static_cast<size_t>(tail);
    return true;
}

}  // namespace quivan::webagent
