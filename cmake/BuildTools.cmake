# Build tools: programs that run on the build machine while the project is built (the QR table
# generator, the language file writer). A native build runs the tool targets it builds; a
# cross build cannot run what it compiles for the target, so it builds the same tools for the
# build machine first (cmake/native_tools, as an external project) and runs those.

if(CMAKE_CROSSCOMPILING)
    include(ExternalProject)
    set(QUIVAN_NATIVE_TOOLS_DIR ${CMAKE_BINARY_DIR}/native-tools/bin)
    ExternalProject_Add(quivan_native_tools
        SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/native_tools
        BINARY_DIR ${CMAKE_BINARY_DIR}/native-tools
        CMAKE_ARGS -DQUIVAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DCMAKE_BUILD_TYPE=Release
                   -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${QUIVAN_NATIVE_TOOLS_DIR}
        BUILD_ALWAYS TRUE
        INSTALL_COMMAND ""
        BUILD_BYPRODUCTS ${QUIVAN_NATIVE_TOOLS_DIR}/qr_table_gen
                         ${QUIVAN_NATIVE_TOOLS_DIR}/quivan_lang_tool
        USES_TERMINAL_BUILD TRUE)
endif()

# quivan_build_tool(VAR TARGET): VAR is the command that runs build tool TARGET on the build
# machine, VAR_DEPENDS what a custom command running it depends on.
function(quivan_build_tool var target)
    if(CMAKE_CROSSCOMPILING)
        set(${var} ${QUIVAN_NATIVE_TOOLS_DIR}/${target} PARENT_SCOPE)
        set(${var}_DEPENDS quivan_native_tools ${QUIVAN_NATIVE_TOOLS_DIR}/${target} PARENT_SCOPE)
    else()
        set(${var} ${target} PARENT_SCOPE)
        set(${var}_DEPENDS ${target} PARENT_SCOPE)
    endif()
endfunction()
