#include "testing/windowed_host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "testing/host_process.h"

extern char** environ;

namespace quivan::testing {

HostTree::HostTree() : port_base_(FindFreePortBase()) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quivan-windowed-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        directory_ = pattern;
    std::filesystem::copy(QUIVAN_BIN_DIR, directory_ / "bin",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(RuntimeDirectory());
    chmod(RuntimeDirectory().c_str(), 0700);
}

HostTree::~HostTree() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

WindowedHostProcess::WindowedHostProcess(const HostTree& tree, std::string display,
                                         std::string log_name)
    : tree_(tree), display_(std::move(display)), log_path_(tree.Directory() / log_name) {}

WindowedHostProcess::~WindowedHostProcess() {
    if (pid_ > 0 && IsRunning()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool WindowedHostProcess::Spawn(const std::vector<std::string>& arguments) {
    const std::string program = tree_.Program().string();
    std::vector<std::string> words = {program, "--port-base", std::to_string(tree_.PortBase())};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // English texts, the test's display (or none), a runtime directory and home of the
    // test's own, no session bus: nothing of the machine's desktop leaks in.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        bool drop = false;
        for (const char* name :
             {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG=", "DISPLAY=", "WAYLAND_DISPLAY=",
              "XDG_RUNTIME_DIR=", "HOME=", "DBUS_SESSION_BUS_ADDRESS=", "QT_QPA_PLATFORM="}) {
            drop = drop || variable.rfind(name, 0) == 0;
        }
        if (!drop)
            environment.push_back(variable);
    }
    environment.push_back("LANG=C.UTF-8");
    environment.push_back("HOME=" + tree_.Directory().string());
    environment.push_back("XDG_RUNTIME_DIR=" + tree_.RuntimeDirectory().string());
    if (!display_.empty())
        environment.push_back("DISPLAY=" + display_);
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int result =
        posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        pid_ = -1;
    exit_code_ = -1;
    return result == 0;
}

bool WindowedHostProcess::IsRunning() {
    if (pid_ <= 0 || exit_code_ != -1)
        return false;
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0)
        return true;
    if (done == pid_)
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

int WindowedHostProcess::WaitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (IsRunning()) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_code_ >= 128 ? -1 : exit_code_;
}

int WindowedHostProcess::Stop(std::chrono::milliseconds timeout) {
    if (IsRunning())
        kill(pid_, SIGTERM);
    return WaitForExit(timeout);
}

std::string WindowedHostProcess::Log() const {
    std::ifstream file(log_path_);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool WindowedHostProcess::WaitForLog(const std::string& text,
                                     std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int WindowedHostProcess::CountInLog(const std::string& text) const {
    const std::string log = Log();
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace quivan::testing
