/*
 * Lays out a folder with a copied program tree and a runtime folder, then starts windowed hosts
 * from it. Processes built on the same HostTree share its port base, home and runtime folder and
 * differ in display, log file and arguments. The tree is held by reference and must outlive them.
 * Spawn does not wait for the host to be ready; a test does that with WaitForLog.
 */
#include "testing/windowed_host_process.h"

#include <signal.h>
#include <sys/stat.h>

#include "testing/free_port.h"

namespace quivan::testing {

HostTree::HostTree(const std::string& name) : directory_(name), port_base_(FindFreePortBase()) {
    std::filesystem::copy(QUIVAN_BIN_DIR, Directory() / "bin",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(RuntimeDirectory());
    // create_directories leaves the rights to the umask, while the XDG rules want a runtime
    // directory open to its owner only.
    chmod(RuntimeDirectory().c_str(), 0700);
}

HostTree::~HostTree() = default;

// log_name is taken relative to the tree's folder; hosts on one tree need different names to keep
// their logs apart.
WindowedHostProcess::WindowedHostProcess(const HostTree& tree, std::string display,
                                         std::string log_name)
    : tree_(tree), display_(std::move(display)), log_path_(tree.Directory() / log_name) {}

bool WindowedHostProcess::Spawn(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {tree_.Program().string(), "--port-base",
                                      std::to_string(tree_.PortBase())};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // English texts, the test's display (or none), a runtime directory and home of the
    // test's own, no session bus: nothing of the machine's desktop leaks in.
    std::vector<std::string> set = {"LANG=C.UTF-8", "HOME=" + tree_.Directory().string(),
                                    "XDG_RUNTIME_DIR=" + tree_.RuntimeDirectory().string()};
    // An empty display_ adds no DISPLAY, and as the inherited one is dropped below, the host finds
    // none.
    if (!display_.empty())
        set.push_back("DISPLAY=" + display_);
    ChildProcess::Options options;
    options.environment =
        ChildEnvironment(set, {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY", "WAYLAND_DISPLAY",
                               "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"});
    options.output = log_path_;
    return child_.Start(words, options);
}

bool WindowedHostProcess::IsRunning() {
    return child_.IsRunning();
}

int WindowedHostProcess::WaitForExit(std::chrono::milliseconds timeout) {
    return child_.WaitForExit(timeout).value_or(-1);
}

int WindowedHostProcess::Stop(std::chrono::milliseconds timeout) {
    return child_.Stop(SIGTERM, timeout).value_or(-1);
}

std::string WindowedHostProcess::Log() const {
    return child_.Output();
}

bool WindowedHostProcess::WaitForLog(const std::string& text,
                                     std::chrono::milliseconds timeout) const {
    return child_.WaitForOutput(text, timeout);
}

int WindowedHostProcess::CountInLog(const std::string& text) const {
    return child_.CountInOutput(text);
}

}  // namespace quivan::testing
