/*
 * Gathers what a child process is to start with and launches it through posix_spawn. The chained
 * setters either add to the two libc objects or only set members; Start brings both together in
 * one call. The child carries out its file actions in the order they were added, so the order of
 * Open, Duplicate and CloseFrom calls decides which descriptors it ends up with.
 */
#include "platform/linux/process_spawn.h"

#include <signal.h>

extern char** environ;

namespace quivan {

namespace {

// The pointers lead into the strings' own buffers, so texts must outlive the result and stay
// unchanged. The closing null marks the end of the array; an empty list yields just that null.
std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ProcessSpawn::ProcessSpawn() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
}

ProcessSpawn::~ProcessSpawn() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&actions_);
}

ProcessSpawn& ProcessSpawn::Open(int fd, const std::string& path, int flags, mode_t mode) {
    posix_spawn_file_actions_addopen(&actions_, fd, path.c_str(), flags, mode);
    return *this;
}

ProcessSpawn& ProcessSpawn::Duplicate(int from, int to) {
    posix_spawn_file_actions_adddup2(&actions_, from, to);
    return *this;
}

ProcessSpawn& ProcessSpawn::CloseFrom(int lowest) {
    posix_spawn_file_actions_addclosefrom_np(&actions_, lowest);
    return *this;
}

ProcessSpawn& ProcessSpawn::DefaultSignals() {
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // The action of these two signals cannot be changed, so they stay out of the set.
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setsigdefault(&attributes_, &all);
    // Without these bits posix_spawn ignores the mask and the set stored above.
    flags_ |= POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return *this;
}

ProcessSpawn& ProcessSpawn::NewSession() {
    flags_ |= POSIX_SPAWN_SETSID;
    return *this;
}

ProcessSpawn& ProcessSpawn::Environment(std::vector<std::string> entries) {
    environment_ = std::move(entries);
    own_environment_ = true;
    return *this;
}

ProcessSpawn& ProcessSpawn::SearchPath() {
    search_path_ = true;
    return *this;
}

int ProcessSpawn::Start(const std::string& program, std::vector<std::string> words, pid_t& pid) {
    posix_spawnattr_setflags(&attributes_, flags_);
    std::vector<char*> argv = PointersTo(words);
    std::vector<char*> envp = own_environment_ ? PointersTo(environment_) : std::vector<char*>{};
    // An empty list passed to Environment still counts as given: the child then starts with no
    // variables.
    char** environment = own_environment_ ? envp.data() : environ;
    return search_path_ ? posix_spawnp(&pid, program.c_str(), &actions_, &attributes_, argv.data(),
                                       environment)
                        : posix_spawn(&pid, program.c_str(), &actions_, &attributes_, argv.data(),
                                      environment);
}

}  // namespace quivan
