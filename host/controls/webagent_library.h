// The package server of the webagent library, loaded by full path and its exports resolved by
// name.
#pragma once

#include <filesystem>

#include "base/shared_library.h"
#include "host/controls/install_wifi_libraries.h"
#include "webagent/webagent_api.h"

namespace quivan {

class WebagentLibrary : public PackageServerLibrary {
public:
    explicit WebagentLibrary(std::filesystem::path path) : path_(std::move(path)) {}

    bool Load() override;
    uint16_t Init(uint16_t first_port) override;
    void Start() override;
    void Shutdown() override;
    void Unload() override;

private:
    std::filesystem::path path_;
    SharedLibrary library_;
    InitHttpSvrFromFunction* init_ = nullptr;
    StartHttpSvrFunction* start_ = nullptr;
    ShutdownHttpSvrFunction* shutdown_ = nullptr;
};

}  // namespace quivan
