// A private X server for tests: Xvfb on a display number it picks itself, and on request a
// window manager (openbox) on it. Both are stopped when the object goes.
#pragma once

#include <memory>
#include <string>

#include "testing/child_process.h"
#include "testing/temp_folder.h"

namespace quivan {

class X11TestSession {
public:
    X11TestSession() = default;
    ~X11TestSession();
    X11TestSession(const X11TestSession&) = delete;
    X11TestSession& operator=(const X11TestSession&) = delete;

    // Starts Xvfb with one screen of width x height; false when it is not up within seconds.
    bool Start(int width, int height);
    // ":N", valid after Start.
    const std::string& display_name() const { return display_name_; }

    // Starts openbox (with a home directory of its own) and waits until it manages the
    // screen; false when it does not within seconds.
    bool StartWindowManager();
    void StopWindowManager();

private:
    void StopServer();

    testing::ChildProcess server_;
    testing::ChildProcess window_manager_;
    std::string display_name_;
    std::unique_ptr<testing::TempFolder> home_;
};

}  // namespace quivan
