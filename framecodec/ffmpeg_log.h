// FFmpeg's own notices and warnings would flood the host's log: only its errors are kept.
#pragma once

namespace quivan::framecodec {

void KeepOnlyFfmpegErrors();

}  // namespace quivan::framecodec
