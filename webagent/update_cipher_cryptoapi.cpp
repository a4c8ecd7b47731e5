// The update-information cryptography on Windows' CryptoAPI: the key container of the file
// format in the Enhanced RSA and AES provider, an MD5 hash of the key material, the AES-128
// key the platform derives from it, and CBC decryption (zero IV, PKCS #7 padding).
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

#include <climits>
#include <cstring>
#include <vector>

#include "webagent/update_cipher.h"

namespace quivan::webagent {

namespace {

constexpr wchar_t kContainer[] = L"IhjrgsAjdpfsEI";
constexpr wchar_t kProvider[] = L"Microsoft Enhanced RSA and AES Cryptographic Provider";
constexpr wchar_t kPrototypeProvider[] =
    L"Microsoft Enhanced RSA and AES Cryptographic Provider (Prototype)";

// The context of the file format's key container, made when missing or damaged; 0 when none
// can be had.
HCRYPTPROV AcquireContext() {
    HCRYPTPROV context = 0;
    const wchar_t* provider = kProvider;
    if (CryptAcquireContextW(&context, kContainer, provider, PROV_RSA_AES, 0))
        return context;
    const DWORD error = GetLastError();
    if (error == static_cast<DWORD>(NTE_KEYSET_ENTRY_BAD)) {
        CryptAcquireContextW(&context, kContainer, provider, PROV_RSA_AES, CRYPT_DELETEKEYSET);
        if (CryptAcquireContextW(&context, kContainer, provider, PROV_RSA_AES, CRYPT_NEWKEYSET)) {
            return context;
        }
    } else if (error == static_cast<DWORD>(NTE_KEYSET_NOT_DEF)) {
        provider = kPrototypeProvider;
        if (CryptAcquireContextW(&context, kContainer, provider, PROV_RSA_AES, 0))
            return context;
    }
    if (GetLastError() == static_cast<DWORD>(NTE_BAD_KEYSET)) {
        if (CryptAcquireContextW(&context, kContainer, provider, PROV_RSA_AES, CRYPT_NEWKEYSET)) {
            return context;
        }
        // Another process made the container in the meantime: open that one.
        if (GetLastError() == static_cast<DWORD>(NTE_EXISTS) &&
            CryptAcquireContextW(&context, kContainer, provider, PROV_RSA_AES, 0)) {
            return context;
        }
    }
    return 0;
}

// Plain-text key blob of an AES-128 key, as CryptImportKey and CryptExportKey use it.
struct AesKeyBlob {
    BLOBHEADER header;
    DWORD size;
    BYTE key[16];
};

}  // namespace

std::optional<AesKey> DeriveUpdateKey(std::span<const uint8_t> material) {
    HCRYPTPROV context = AcquireContext();
    if (context == 0)
        return std::nullopt;
    std::optional<AesKey> result;
    HCRYPTHASH hash = 0;
    HCRYPTKEY key = 0;
    // The platform's derivation of an AES key from an MD5 hash; the key is made exportable so
    // that its bytes can be handed to the decryptor.
    if (CryptCreateHash(context, CALG_MD5, 0, 0, &hash) &&
        CryptHashData(hash, material.data(), static_cast<DWORD>(material.size()), 0) &&
        CryptDeriveKey(context, CALG_AES_128, hash, (128u << 16) | CRYPT_EXPORTABLE, &key)) {
        AesKeyBlob blob{};
        DWORD length = sizeof blob;
        if (CryptExportKey(key, 0, PLAINTEXTKEYBLOB, 0, reinterpret_cast<BYTE*>(&blob), &length) &&
            length == sizeof blob && blob.size == 16) {
            AesKey bytes;
            std::memcpy(bytes.data(), blob.key, bytes.size());
            result = bytes;
        }
    }
    if (key != 0)
        CryptDestroyKey(key);
    if (hash != 0)
        CryptDestroyHash(hash);
    CryptReleaseContext(context, 0);
    return result;
}

struct Aes128CbcDecryptor::State {
    HCRYPTPROV context = 0;
    HCRYPTKEY key = 0;
    void Release() {
        if (key != 0)
            CryptDestroyKey(key);
        if (context != 0)
            CryptReleaseContext(context, 0);
        key = 0;
        context = 0;
    }
    ~State() { Release(); }
};

Aes128CbcDecryptor::Aes128CbcDecryptor() : state_(std::make_unique<State>()) {}
Aes128CbcDecryptor::~Aes128CbcDecryptor() = default;

bool Aes128CbcDecryptor::Start(const AesKey& key) {
    state_->Release();
    state_->context = AcquireContext();
    if (state_->context == 0)
        return false;
    AesKeyBlob blob{};
    blob.header.bType = PLAINTEXTKEYBLOB;
    blob.header.bVersion = CUR_BLOB_VERSION;
    blob.header.aiKeyAlg = CALG_AES_128;
    blob.size = 16;
    std::memcpy(blob.key, key.data(), key.size());
    if (!CryptImportKey(state_->context, reinterpret_cast<const BYTE*>(&blob), sizeof blob, 0, 0,
                        &state_->key)) {
        SecureZeroMemory(&blob, sizeof blob);
        return false;
    }
    SecureZeroMemory(&blob, sizeof blob);
    DWORD mode = CRYPT_MODE_CBC;
    static constexpr BYTE kZeroIv[kBlockSize] = {};
    return CryptSetKeyParam(state_->key, KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0) &&
           CryptSetKeyParam(state_->key, KP_IV, kZeroIv, 0);
}

bool Aes128CbcDecryptor::Decrypt(const uint8_t* in, size_t length, bool final, uint8_t* out,
                                 size_t* written) {
    *written = 0;
    if (state_->key == 0 || length > INT_MAX - kBlockSize)
        return false;
    // Cipher text comes in whole blocks, and the final piece holds at least the padding
    // block: anything else does not decrypt (and is not handed to the provider, some of which
    // read before the buffer for the padding of an empty final piece).
    if (length % kBlockSize != 0 || (final && length == 0))
        return false;
    // CryptDecrypt works in place; the chaining state carries over to the next call.
    if (length > 0)
        std::memmove(out, in, length);
    DWORD count = static_cast<DWORD>(length);
    if (!CryptDecrypt(state_->key, 0, final ? TRUE : FALSE, 0, out, &count))
        return false;
    *written = count;
    return true;
}

}  // namespace quivan::webagent
