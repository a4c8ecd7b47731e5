/*
 * Lowers FFmpeg's process-wide log level to errors; a quieter setting is kept.
 */
#include "framecodec/ffmpeg_log.h"

extern "C" {
#include <libavutil/log.h>
}

namespace quivan::framecodec {

void KeepOnlyFfmpegErrors() {
    if (av_log_get_level() > AV_LOG_ERROR)
        av_log_set_level(AV_LOG_ERROR);
}

}  // namespace quivan::framecodec
