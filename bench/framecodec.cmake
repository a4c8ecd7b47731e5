# framecodec's figures: screen capture (Xvfb), tile difference + LZO, H.264 encoding against
# the ffmpeg program. A program that prints its figures: bench/framecodec_bench [frames].
if(TARGET quivan_framecodec AND TARGET quivan_platform_linux_screen)
    add_executable(framecodec_bench ${CMAKE_CURRENT_LIST_DIR}/framecodec_bench.cpp)
    target_link_libraries(framecodec_bench
        PRIVATE quivan_framecodec quivan_frame_tiles quivan_platform_linux_screen
                quivan_x11_test_session)
    set_target_properties(framecodec_bench PROPERTIES
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
