// CInstallClientdlg: the install-over-USB dialog. It installs the phone app's package on a
// phone attached by USB with the Android debug bridge (adb install -r <package>) and, once adb
// has said "Success", starts the app a second later (adb shell am start -n ...); what both
// runs write is shown live in the dialog's box.
//
// Threads: the UI thread runs the dialog; the install worker finds adb, checks for an adb
// server, runs the install and reads its output; the launch worker, which the install worker
// starts once, runs the launch. Both read their run's output as it comes and wait for nothing
// else: once a run's output has ended a worker waits for the close alone. Closing stops both
// runs (adb programs still going are ended), ends the adb server the install started when
// none answered before, and ends the dialog, all within the close bound (10 s).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/manual_reset_event.h"
#include "host/language/language_file.h"
#include "platform/output_dialog.h"
#include "platform/process.h"

namespace quivan {

struct InstallClientSettings {
    // The adb programs, in order of preference: the one beside the program first.
    std::vector<std::filesystem::path> adb_programs;
    // The phone app's package file.
    std::filesystem::path package;
    // The phone app's Android package name: the launch starts <name>/<name>.ConnectionPage.
    std::string app_package_name;
    // Where adb's server listens.
    uint16_t adb_server_port = 5037;
    // Whether an adb server answers on the port.
    std::function<bool(uint16_t port)> server_answers;
    std::chrono::milliseconds launch_delay{1000};
    std::chrono::milliseconds close_bound{10000};
};

class CInstallClientdlg : public OutputDialogContent {
public:
    CInstallClientdlg(OutputDialogPort& dialog, ProcessPort& processes,
                      const LanguageFile& language, InstallClientSettings settings);
    // Closes as RunModal does at its end.
    ~CInstallClientdlg() override;
    CInstallClientdlg(const CInstallClientdlg&) = delete;
    CInstallClientdlg& operator=(const CInstallClientdlg&) = delete;

    // Starts the install worker and runs the dialog until it is closed; when the program's
    // loop ends it first, closes before it returns. UI thread.
    void RunModal();

    // The close procedure (UI thread); a second request while closing is ignored.
    void OnCloseRequest() override;

    // What the box shows.
    std::u16string Text() const;

private:
    // One adb run's output as it is shown: UTF-8 bytes, of which an incomplete last sequence
    // waits for the next read.
    struct RunText {
        std::string pending;
    };
    void RunInstall();
    void RunLaunch(std::filesystem::path adb);
    // Reads the run's output to its end (true) or until the close (false).
    bool ReadOutput(ProcessOutput& output, RunText& text, bool install);
    // Waits for a run whose output has ended to exit, or for the close.
    void WaitForRunToEnd(ChildProcess& run);
    // Adds a line of the dialog's own to the box.
    void Say(const std::u16string& line);
    void Append(const std::u16string& text);
    void BeginClose();
    void FinishClose();
    std::chrono::milliseconds LeftOfCloseBound() const;

    // The dialog's own lines in the box are language texts, followed by what they name.
    struct Texts {
        std::u16string caption;
        std::u16string adb_missing;
        std::u16string adb_used;
        std::u16string package_missing;
        std::u16string server_running;
    };

    OutputDialogPort& dialog_;
    ProcessPort& processes_;
    const Texts texts_;
    const InstallClientSettings settings_;

    mutable std::mutex lock_;
    std::u16string shown_;
    std::string install_output_;  // everything the install run wrote, searched for "Success"
    // The outputs being read, woken when the dialog closes.
    ProcessOutput* reading_install_ = nullptr;
    ProcessOutput* reading_launch_ = nullptr;
    bool launch_started_ = false;
    bool closing_ = false;
    // Whether the worker ends the dialog once it has stopped (a close asked by the user).
    bool end_dialog_ = false;
    std::chrono::steady_clock::time_point close_deadline_;

    // The adb that runs: set by the install worker before its run starts the launch worker.
    std::filesystem::path adb_;
    ManualResetEvent stop_;
    std::thread install_worker_;
    std::thread launch_worker_;  // started by the install worker, joined by it
};

}  // namespace quivan
