// One posix_spawn: what the child starts with (its standard descriptors, the descriptors it
// keeps, its signals, its session, its environment) and the call. Every program the host, the
// startup program, the tests and the benchmarks start goes through it.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace quivan {

class ProcessSpawn {
public:
    ProcessSpawn();
    ~ProcessSpawn();
    ProcessSpawn(const ProcessSpawn&) = delete;
    ProcessSpawn& operator=(const ProcessSpawn&) = delete;

    // The child's descriptor fd opened on path, with open()'s flags and mode.
    ProcessSpawn& Open(int fd, const std::string& path, int flags, mode_t mode = 0);
    // The child's descriptor to a copy of its descriptor from.
    ProcessSpawn& Duplicate(int from, int to);
    // Every descriptor from lowest up closed in the child: the starter's sockets and shared
    // objects stay with the starter.
    ProcessSpawn& CloseFrom(int lowest);
    // Every signal at its default and none blocked (the starter blocks some for itself).
    ProcessSpawn& DefaultSignals();
    // A session of its own: the starter's terminal and its signals do not reach the child.
    ProcessSpawn& NewSession();
    // The child's environment ("NAME=value" entries); this process's when never given.
    ProcessSpawn& Environment(std::vector<std::string> entries);
    // The program is looked up in PATH when its name holds no slash.
    ProcessSpawn& SearchPath();

    // Starts program with words as its argument vector (words[0] its name): 0 with pid set,
    // or the errno value of the failure.
    int Start(const std::string& program, std::vector<std::string> words, pid_t& pid);

private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    short flags_ = 0;
    bool own_environment_ = false;
    std::vector<std::string> environment_;
    bool search_path_ = false;
};

}  // namespace quivan
