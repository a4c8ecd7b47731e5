/*
 * Launches soffice.bin with a profile of its own and later ends it together with its helpers.
 * Start builds the arguments and environment, takes a snapshot of the pipe sockets in /tmp,
 * launches and polls until the pipes accept. Launch records a new process group in groups_, and
 * the polling, reaping and signalling all work from that list. Polling goes through Reap, so a
 * restart the office asks for is served while a caller waits. Stop empties the list and removes
 * dead sockets that the snapshot does not hold.
 */
#include "slidelink/office_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "slidelink/file_url.h"
#include "slidelink/office_pipe.h"

extern char** environ;

namespace quivan::slidelink {

namespace fs = std::filesystem;

namespace {

constexpr int kStartMilliseconds = 30000;
// soffice.bin ends with this code when it wants to be started again (after it has set up a
// new user profile).
constexpr int kRestartRequested = 81;

// The office's pipe sockets: "OSL_PIPE_<uid>_..." files in /tmp.
std::set<std::string> PipeSockets() {
    std::set<std::string> sockets;
    // An empty name leaves the bare prefix, for uid 1000 "OSL_PIPE_1000_"; the closing underscore
    // keeps files of uid 10001 from matching.
    const std::string prefix = fs::path(OfficePipeSocketPath("")).filename().string();
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/tmp", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0)
            sockets.insert(entry.path().string());
    }
    return sockets;
}

// True when a process accepts connections on the socket file.
bool Accepting(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the closing null: with Linux's 108 bytes, the longest path that
    // passes is 107.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool accepting =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return accepting;
}

}  // namespace

bool OfficeProcess::Start(const fs::path& root, const std::vector<std::string>& pipe_names,
                          std::string& error) {
    // Helpers the office starts and leaves behind become this process's children, so that they
    // are reaped here rather than left as zombies.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    pipe_names_ = pipe_names;
    for (const std::string& name : pipe_names_) {
        // A socket file without a listener goes before the snapshot is taken, so the one the
        // office makes at the same path counts as new and RemoveStaleSockets may delete it later.
        if (!Accepting(OfficePipeSocketPath(name)))
            ::unlink(OfficePipeSocketPath(name).c_str());
    }
    sockets_before_ = PipeSockets();
    args_ = {QUIVAN_LIBREOFFICE_PROGRAM_DIR "/soffice.bin",
             "--invisible",
             "--nologo",
             "--norestore",
             "--nolockcheck",
             "--nodefault",
             "-env:UserInstallation=" + FileUrlFromPath(root / "profile")};
    for (const std::string& name : pipe_names_) {
        args_.push_back("--accept=pipe,name=" + name + ";urp;");
    }
    environment_.clear();
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        // With a display chosen, the inherited values are left out, since a name present twice
        // could leave the office reading the old one.
        if (display_.empty() ||
            (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("SAL_USE_VCLPLUGIN=", 0) != 0)) {
            environment_.push_back(entry);
        }
    }
    if (display_.empty()) {
        args_.insert(args_.begin() + 1, "--headless");
    } else {
        environment_.push_back("DISPLAY=" + display_);
        environment_.push_back("SAL_USE_VCLPLUGIN=gen");
    }
    args_.push_back((root / "soffice.log").string());  // taken out again in Launch
    if (!Launch(error))
        return false;

    // One deadline covers the pipes together: two pipes share the 30 seconds.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMilliseconds);
    for (const std::string& name : pipe_names_) {
        while (!Accepting(OfficePipeSocketPath(name))) {
            // GroupAlive also reaps, so an office that exits with the restart code is launched
            // again inside this loop; once no group is left, the wait ends before the deadline.
            if (!GroupAlive() || std::chrono::steady_clock::now() >= deadline) {
                error = "soffice does not accept on " + name + "; see " +
                        (root / "soffice.log").string();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    return true;
}

bool OfficeProcess::Launch(std::string& error) {
    const std::string log = args_.back();
    std::vector<char*> argv;
    // Stops one short of the end, as the last element is the log's path. args_ itself stays
    // unchanged, so a relaunch from Reap finds the same layout.
    for (size_t i = 0; i + 1 < args_.size(); ++i)
        argv.push_back(args_[i].data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : environment_)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls until exec.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers a parent that dies after the prctl call. If it died between fork
        // and that call, the child already has another parent, and this check ends it.
        if (::getppid() != parent)
            ::_exit(127);
        if (null_fd >= 0)
            ::dup2(null_fd, STDIN_FILENO);
        if (log_fd >= 0) {
            ::dup2(log_fd, STDOUT_FILENO);
            ::dup2(log_fd, STDERR_FILENO);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (log_fd >= 0)
        ::close(log_fd);
    if (null_fd >= 0)
        ::close(null_fd);
    if (child < 0) {
        error = std::string("cannot start soffice: ") + std::strerror(errno);
        return false;
    }
    ::setpgid(child, child);  // also here, so that no wait can miss the new group
    groups_.push_back(child);
    launched_ = child;
    exited_ = false;
    return true;
}

void OfficeProcess::Reap() {
    // Goes by index because Launch may append to groups_ inside the loop, which would invalidate
    // iterators; the new group is then visited in the same pass.
    for (size_t i = 0; i < groups_.size(); ++i) {
        int status = 0;
        pid_t ended;
        while ((ended = ::waitpid(-groups_[i], &status, WNOHANG)) > 0) {
            if (ended != launched_)
                continue;
            exited_ = true;
            // The count is never reset, so one object relaunches at most three times. An office
            // ended by a signal is not relaunched, whatever the signal.
            if (WIFEXITED(status) && WEXITSTATUS(status) == kRestartRequested && restarts_ < 3) {
                ++restarts_;
                std::string ignored;
                Launch(ignored);
            }
        }
    }
}

bool OfficeProcess::GroupAlive() {
    Reap();
    for (pid_t group : groups_) {
        // Signal 0 only asks whether the group has members. Unreaped zombies would still count,
        // hence the Reap before it.
        if (::kill(-group, 0) == 0)
            return true;
    }
    return false;
}

void OfficeProcess::SignalGroups(int signal) {
    for (pid_t group : groups_)
        ::kill(-group, signal);
}

bool OfficeProcess::WaitForGroup(int milliseconds) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (GroupAlive()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void OfficeProcess::RemoveStaleSockets() {
    // The office leaves its pipes' socket files in /tmp; remove the ones it made here that no
    // longer accept.
    for (const std::string& path : PipeSockets()) {
        // Sockets from before Start and those with a live listener stay, so another office of the
        // same user keeps its pipes.
        if (sockets_before_.count(path) == 0 && !Accepting(path))
            ::unlink(path.c_str());
    }
}

// The waits add up: with the default 10 s, then 2 s after SIGTERM and 5 s after SIGKILL, a
// stubborn office takes about 17 s. A second call, such as the destructor's, finds no groups and
// returns at once.
bool OfficeProcess::Stop(int wait_milliseconds) {
    if (groups_.empty())
        return true;
    // The office's helpers share its process group; end whatever does not end by itself.
    bool gone = WaitForGroup(wait_milliseconds);
    if (!gone) {
        SignalGroups(SIGTERM);
        gone = WaitForGroup(2000);
    }
    if (!gone) {
        SignalGroups(SIGKILL);
        gone = WaitForGroup(5000);
    }
    groups_.clear();
    RemoveStaleSockets();
    return gone;
}

}  // namespace quivan::slidelink
