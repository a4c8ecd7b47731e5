/*
 * Runs one program for a test and sends its output to a temporary file. Start creates the file and
 * spawns the program, WaitForExit and Running poll for its end, and Output reads back what the
 * file holds. They share pid_, ended_ and status_: once ended_ is true the process has been reaped
 * and status_ is final.
 */
#include "glview/testing/child_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace quivan {

ChildProgram::~ChildProgram() {
    // Once the child is reaped its number may pass to another process, so the kill is sent only
    // while ended_ is false.
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (!output_path_.empty())
        unlink(output_path_.c_str());
}

bool ChildProgram::Start(const std::string& path, const std::vector<std::string>& environment,
                         std::string* why) {
    char output_template[] = "/tmp/quivan-child-XXXXXX";
    int output = mkstemp(output_template);
    if (output < 0) {
        *why = "cannot create the output file";
        return false;
    }
    output_path_ = output_template;

    std::vector<std::string> entries(environment);
    for (char** entry = environ; *entry; ++entry) {
        std::string existing = *entry;
        std::string name = existing.substr(0, existing.find('='));
        bool replaced = false;
        for (const std::string& wanted : environment) {
            // The "=" belongs to the comparison: a wanted "PATHS=x" leaves an inherited
            // "PATH=/bin" alone, because "PATHS" is not "PATH=".
            if (wanted.compare(0, name.size() + 1, name + "=") == 0)
                replaced = true;
        }
        if (!replaced)
            entries.push_back(existing);
    }
    std::vector<char*> envp;
    // envp points into the strings of `entries`, which must not change from here until the spawn.
    for (std::string& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both streams share one open file and its offset, so neither overwrites the other's text.
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
    int spawned = posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output);
    if (spawned != 0) {
        pid_ = -1;
        *why = "cannot start " + path + ": " + std::strerror(spawned);
        return false;
    }
    return true;
}

std::optional<int> ChildProgram::WaitForExit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended_ && pid_ > 0) {
        pid_t done = waitpid(pid_, &status_, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            break;
        }
        // Tested after waitpid, so the timeout of 0 that Running passes still polls once.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended_ && WIFEXITED(status_))
        return WEXITSTATUS(status_);
    return std::nullopt;
}

bool ChildProgram::Running() {
    WaitForExit(std::chrono::milliseconds(0));
    return pid_ > 0 && !ended_;
}

std::string ChildProgram::Output() const {
    std::ifstream file(output_path_);
    std::stringstream text;
    text << file.rdbuf();
    if (ended_ && WIFSIGNALED(status_))
        text << "\n[ended by signal " << WTERMSIG(status_) << "]";
    return text.str();
}

}  // namespace quivan
