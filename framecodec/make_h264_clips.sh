#!/usr/bin/env bash
# make_h264_clips.sh OUT_DIR: the H.264 streams the decoder tests read, made once per build by
# the ffmpeg program with its default x264 settings (B-frames, several reference frames) as a
# phone might send, and ffmpeg's own decoding of them as the reference pictures:
#   720p.h264             25 pictures of 1280 x 720
#   1080p.h264            4 pictures of 1920 x 1080
#   720p.rgb              720p.h264 decoded, packed RGB of 1280 x 720
#   1080p-960x540.rgb     1080p.h264 decoded and scaled to 960 x 540 (area filter)
set -euo pipefail
out=$1
mkdir -p "$out"
make_clip() { # NAME SIZE FRAMES
    ffmpeg -nostdin -v error -y -f lavfi -i "testsrc=size=$2:rate=25" -frames:v "$3" \
        -c:v libx264 -pix_fmt yuv420p "$out/$1"
}
decode() { # STREAM WIDTH HEIGHT OUT
    ffmpeg -nostdin -v error -y -i "$out/$1" -vf "scale=$2:$3:flags=area" -f rawvideo \
        -pix_fmt rgb24 "$out/$4"
}
make_clip 720p.h264 1280x720 25
make_clip 1080p.h264 1920x1080 4
decode 720p.h264 1280 720 720p.rgb
decode 1080p.h264 960 540 1080p-960x540.rgb
