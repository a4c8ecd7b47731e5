// Finding the Android debug bridge and its server: which of the adb programs is there, the
// server's port, and whether a server answers on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace quivan {

constexpr uint16_t kDefaultAdbServerPort = 5037;

// The first of the programs that is there: a regular file, executable where files carry
// that permission. Empty when none is.
std::filesystem::path FirstPresentProgram(const std::vector<std::filesystem::path>& candidates);

// The port adb's clients and server use: the value of ANDROID_ADB_SERVER_PORT (given here,
// null when unset) when it is a port number, else 5037.
uint16_t AdbServerPort(const char* variable);

// True when an adb server on 127.0.0.1:port answers its version query ("host:version",
// answered "OKAY") within the time-out.
bool AdbServerAnswers(uint16_t port, std::chrono::milliseconds timeout);

}  // namespace quivan
