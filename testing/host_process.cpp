#include "testing/host_process.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace quivan::testing {

namespace {

bool PortIsFree(int type, uint16_t port) {
    int fd = socket(AF_INET, type, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return free;
}

std::filesystem::path MakePrivateDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quivan-host-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

}  // namespace

uint16_t FindFreePortBase() {
    std::random_device random;
    std::uniform_int_distribution<int> pick(20000, 60000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        auto port = static_cast<uint16_t>(pick(random));
        if (PortIsFree(SOCK_DGRAM, port) && PortIsFree(SOCK_STREAM, port) &&
            PortIsFree(SOCK_STREAM, static_cast<uint16_t>(port + 1))) {
            return port;
        }
    }
    return 0;
}

HostProcess::HostProcess() : directory_(MakePrivateDirectory()), port_base_(FindFreePortBase()) {
    std::filesystem::copy(QUIVAN_BIN_DIR, directory_ / "bin",
                          std::filesystem::copy_options::recursive);
}

HostProcess::~HostProcess() {
    if (pid_ > 0 && IsRunning()) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0)
        close(terminal_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

void HostProcess::SetEnvironment(const std::string& name, const std::string& value) {
    const std::string prefix = name + "=";
    std::erase_if(extra_environment_,
                  [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
    extra_environment_.push_back(prefix + value);
}

bool HostProcess::Start(const std::vector<std::string>& arguments,
                        std::chrono::milliseconds timeout) {
    return Spawn(arguments, "/dev/null", timeout);
}

bool HostProcess::StartWithTerminal(const std::vector<std::string>& arguments) {
    terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal_ < 0 || grantpt(terminal_) != 0 || unlockpt(terminal_) != 0)
        return false;
    const char* name = ptsname(terminal_);
    if (!name)
        return false;
    return Spawn(arguments, name, std::chrono::seconds(10));
}

bool HostProcess::Type(const std::string& text) {
    return terminal_ >= 0 &&
           write(terminal_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool HostProcess::Spawn(const std::vector<std::string>& arguments, const std::string& input,
                        std::chrono::milliseconds timeout) {
    std::string program = (directory_ / "bin" / "QuivanHost").string();
    // A test never restarts or powers off the machine it runs on.
    std::vector<std::string> words = {program, "--headless", "--no-power", "--port-base",
                                      std::to_string(port_base_)};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    std::string log_path = (directory_ / "host.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY | O_NOCTTY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The host speaks English whatever the machine's locale, so tests can read its texts.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string variable = *entry;
        for (const char* name : {"LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "LANG="}) {
            if (variable.rfind(name, 0) == 0)
                variable.clear();
        }
        for (const std::string& extra : extra_environment_) {
            if (variable.rfind(extra.substr(0, extra.find('=') + 1), 0) == 0)
                variable.clear();
        }
        if (!variable.empty())
            environment.push_back(variable);
    }
    environment.push_back("LANG=C.UTF-8");
    environment.insert(environment.end(), extra_environment_.begin(), extra_environment_.end());
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        pid_ = -1;
        return false;
    }
    // A host that ends before it listens has not started: no need to wait out the time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!WaitForLog("QuivanHost listening", std::chrono::milliseconds(0))) {
        if (!IsRunning() || std::chrono::steady_clock::now() > deadline)
            return WaitForLog("QuivanHost listening", std::chrono::milliseconds(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool HostProcess::IsRunning() {
    if (pid_ <= 0 || exit_code_ != -1)
        return false;
    int status = 0;
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0)
        return true;
    if (done == pid_)
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

int HostProcess::WaitForExit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (IsRunning()) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_code_ >= 128 ? -1 : exit_code_;
}

int HostProcess::Stop(std::chrono::milliseconds timeout) {
    if (IsRunning())
        kill(pid_, SIGTERM);
    return WaitForExit(timeout);
}

std::string HostProcess::Log() const {
    std::ifstream file(directory_ / "host.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool HostProcess::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (Log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace quivan::testing
