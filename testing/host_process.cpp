/*
 * Turns a test's requests into a command line, an environment and a standard input for one child
 * process, and passes later questions on to that child. Both ways of starting meet in Spawn, which
 * waits for the listening line in the log. The port base is drawn once at construction, so a
 * second start uses the same ports.
 */
#include "testing/host_process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

namespace quivan::testing {

// directory_ is declared before program_ and port_base_, so the folder already exists when the
// initializer list calls Directory().
HostProcess::HostProcess()
    : program_(Directory() / "bin" / "QuivanHost"), port_base_(FindFreePortBase()) {
    std::filesystem::copy(QUIVAN_BIN_DIR, Directory() / "bin",
                          std::filesystem::copy_options::recursive);
}

HostProcess::HostProcess(std::filesystem::path program, std::vector<std::string> prefix)
    : program_(std::move(program)), prefix_(std::move(prefix)), port_base_(FindFreePortBase()) {}

HostProcess::~HostProcess() {
    // The body runs before the members are destroyed, so the terminal closes while child_ still
    // exists.
    if (terminal_ >= 0)
        close(terminal_);
}

void HostProcess::SetEnvironment(const std::string& name, const std::string& value) {
    const std::string prefix = name + "=";
    // Removing the earlier entry keeps one per name; the "=" in the prefix keeps a change of A
    // from removing AB=1.
    std::erase_if(extra_environment_,
                  [&](const std::string& entry) { return entry.rfind(prefix, 0) == 0; });
    extra_environment_.push_back(prefix + value);
}

bool HostProcess::Start(const std::vector<std::string>& arguments,
                        std::chrono::milliseconds timeout) {
    return Spawn(arguments, "/dev/null", timeout);
}

bool HostProcess::StartWithTerminal(const std::vector<std::string>& arguments) {
    // O_NOCTTY keeps this from becoming the test process's own controlling terminal. The other
    // side can be opened only after grantpt and unlockpt.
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
    // A test never restarts or powers off the machine it runs on.
    std::vector<std::string> words = prefix_;
    // With prefix_ {a, b} and port base 30000 the command reads a b program --headless --no-power
    // --port-base 30000, then the test's own arguments.
    words.insert(words.end(), {program_.string(), "--headless", "--no-power", "--port-base",
                               std::to_string(port_base_)});
    words.insert(words.end(), arguments.begin(), arguments.end());
    // The host speaks English whatever the machine's locale, so tests can read its texts.
    std::vector<std::string> set = {"LANG=C.UTF-8"};
    set.insert(set.end(), extra_environment_.begin(), extra_environment_.end());
    ChildProcess::Options options;
    options.environment = ChildEnvironment(set, {"LANGUAGE", "LC_ALL", "LC_MESSAGES"});
    options.input = input;
    options.output = Directory() / "host.log";
    if (!child_.Start(words, options))
        return false;
    // A time-out returns false without stopping the child, so Log and Stop can still be called.
    return WaitForLog("QuivanHost listening", timeout);
}

bool HostProcess::IsRunning() {
    return child_.IsRunning();
}

int HostProcess::WaitForExit(std::chrono::milliseconds timeout) {
    return child_.WaitForExit(timeout).value_or(-1);
}

int HostProcess::Stop(std::chrono::milliseconds timeout) {
    return child_.Stop(SIGTERM, timeout).value_or(-1);
}

std::string HostProcess::Log() const {
    return child_.Output();
}

bool HostProcess::WaitForLog(const std::string& text, std::chrono::milliseconds timeout) const {
    return child_.WaitForOutput(text, timeout);
}

}  // namespace quivan::testing
