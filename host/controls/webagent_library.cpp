/*
 * Loads a library at run time and forwards calls to three functions resolved from it. Load has to
 * succeed first: before that, and again after Unload, the three pointers are null, so Start and
 * Shutdown do nothing and Init returns 0.
 */
#include "host/controls/webagent_library.h"

#include "base/log.h"

namespace quivan {

bool WebagentLibrary::Load() {
    if (!library_.Load(path_)) {
        Log("install over Wi-Fi: cannot load %s: %s", path_.string().c_str(),
            library_.Error().c_str());
        return false;
    }
    init_ = library_.FindFunction<InitHttpSvrFromFunction>(kInitHttpSvrFromName);
    start_ = library_.FindFunction<StartHttpSvrFunction>(kStartHttpSvrName);
    shutdown_ = library_.FindFunction<ShutdownHttpSvrFunction>(kShutdownHttpSvrName);
    // All three or none: one missing export drops the library again, so a failed Load leaves no
    // pointer set.
    if (!init_ || !start_ || !shutdown_) {
        Log("install over Wi-Fi: %s lacks the package server's exports", path_.string().c_str());
        Unload();
        return false;
    }
    return true;
}

uint16_t WebagentLibrary::Init(uint16_t first_port) {
    unsigned short port = 0;
    if (init_)
        init_(first_port, &port);
    return port;
}

void WebagentLibrary::Start() {
    if (start_)
        start_();
}

void WebagentLibrary::Shutdown() {
    if (shutdown_)
        shutdown_();
}

void WebagentLibrary::Unload() {
    // The pointers refer to code inside the library, so they are cleared before it is freed.
    init_ = nullptr;
    start_ = nullptr;
    shutdown_ = nullptr;
    library_.Free();
}

}  // namespace quivan
