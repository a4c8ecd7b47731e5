/*
 * Splits the connection's bytes back into chunks: Run reads a prefix, takes the length from it,
 * reads that many bytes into one reused buffer and hands them to the sink. ReceiveExactly hides
 * how the bytes are spread over receives, so each round of Run starts at a chunk boundary.
 */
#include "host/features/video/video_chunk_receiver.h"

namespace quivan {

const char* VideoStreamEndText(VideoStreamEnd end) {
    switch (end) {
        case VideoStreamEnd::kLinkClosed:
            return "the connection closed";
        case VideoStreamEnd::kChunkTooLong:
            return "a chunk was longer than the host takes";
        case VideoStreamEnd::kStopped:
            return "the video was stopped";
    }
    return "?";
}

VideoChunkReceiver::VideoChunkReceiver(PhoneLink& link, ChunkSink sink)
    : link_(link), sink_(std::move(sink)), buffer_(std::make_unique<uint8_t[]>(kVideoChunkLimit)) {}

VideoStreamEnd VideoChunkReceiver::Run(uint32_t* refused_length) {
    for (;;) {
        uint8_t prefix[kVideoChunkHeaderSize];
        if (!ReceiveExactly(prefix, sizeof prefix))
            return VideoStreamEnd::kLinkClosed;
        const uint32_t length = ParseVideoChunkHeader(prefix);
        // Checked before the body is read, because the buffer holds exactly kVideoChunkLimit
        // bytes.
        if (length > kVideoChunkLimit) {
            // The bytes of this chunk would have to be skipped unseen to find the next length;
            // the phone's stream is broken, and the channel ends instead.
            if (refused_length)
                *refused_length = length;
            return VideoStreamEnd::kChunkTooLong;
        }
        if (!ReceiveExactly(buffer_.get(), length))
            return VideoStreamEnd::kLinkClosed;
        // The next chunk overwrites the buffer, so a sink that needs the bytes after it returns
        // has to copy them.
        if (length > 0 && !sink_(buffer_.get(), length))
            return VideoStreamEnd::kStopped;
    }
}

bool VideoChunkReceiver::ReceiveExactly(uint8_t* buffer, uint32_t count) {
    uint32_t got = 0;
    // A count of 0 succeeds without a receive, which is how an empty chunk passes.
    while (got < count) {
        int received = 0;
        Ipv4 sender = 0;
        const int want = static_cast<int>(count - got);
        // Zero bytes would make no progress, and more than want would carry got past count.
        if (link_.Receive(buffer + got, want, &received, &sender) != 0 || received <= 0 ||
            received > want) {
            return false;
        }
        got += static_cast<uint32_t>(received);
    }
    return true;
}

}  // namespace quivan
