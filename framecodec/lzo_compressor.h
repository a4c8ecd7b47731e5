// LzoCompressor: LZO1X-1 compression with a work memory that is allocated once.
//
// The output is one standard LZO1X stream ending with the three-byte end marker 0x11 0 0;
// any LZO1X decompressor restores it. The input is compressed in blocks of at most 49152
// bytes with the dictionary cleared before each, so equal inputs give equal outputs.
#pragma once

#include <lzo/lzo1x.h>

#include <cstddef>
#include <cstdint>

namespace quivan::framecodec {

class LzoCompressor {
public:
    // Output bytes the destination must hold for `length` input bytes in the worst case.
    static constexpr size_t WorstCaseSize(size_t length) { return length + length / 16 + 64 + 3; }

    // The LZO library's start-up self-check: 0 when it passes, -1 when it fails.
    static int Initialize();

    // Compresses `length` bytes of `source` into `destination` (WorstCaseSize(length) bytes)
    // and stores the output size in `out_length`.
    void Compress(const uint8_t* source, uint32_t length, uint8_t* destination,
                  uint32_t* out_length);

private:
    alignas(alignof(lzo_align_t)) unsigned char work_memory_[LZO1X_1_MEM_COMPRESS] = {};
};

}  // namespace quivan::framecodec
