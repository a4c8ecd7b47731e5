# Video from the phone: decode-to-picture-area time per 1280 x 720 picture through the
# framecodec exports (pause off), the phone's random chunks and the host's decoder thread,
# against the ffmpeg program. A program that prints its figures: bench/video_decode_bench.
if(TARGET quivan_framecodec_exports AND TARGET quivan_video_feature AND TARGET quivan_phone
   AND TARGET quivan_posix_process)
    add_executable(video_decode_bench ${CMAKE_CURRENT_LIST_DIR}/video_decode_bench.cpp)
    target_link_libraries(video_decode_bench
        PRIVATE quivan_framecodec_exports quivan_video_feature quivan_phone
                quivan_posix_shared_objects quivan_posix_process)
    set_target_properties(video_decode_bench PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
