/*
 * Wraps the LZO library's in-memory compressor, folding every self-check failure into one error
 * code and replacing a null source with a valid address.
 */
#include "framecodec/lzo_compressor.h"

namespace quivan::framecodec {

int LzoCompressor::Initialize() {
    return lzo_init() == LZO_E_OK ? LZO_E_OK : LZO_E_ERROR;
}

void LzoCompressor::Compress(const uint8_t* source, uint32_t length, uint8_t* destination,
                             uint32_t* out_length) {
    // Only one byte stands behind this address, so a null source requires length 0.
    static const uint8_t kNoInput = 0;
    lzo_uint written = 0;
    // lzo1x_1_compress cannot fail: it always returns LZO_E_OK.
    lzo1x_1_compress(source ? source : &kNoInput, length, destination, &written, work_memory_);
    *out_length = static_cast<uint32_t>(written);
}

}  // namespace quivan::framecodec
