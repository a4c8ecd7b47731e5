/*
 * Formats a transfer's state as one line and redraws that line in place as the transfer goes on.
 * Update stores each new count and calls Draw only when the interval has passed; Finish draws the
 * last count and ends the line. The writer and the clock are passed in, so the same logic runs on
 * a real terminal or under a test's own time.
 */
#include "tools/phone/transfer_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace quivan::phone {

namespace {

constexpr std::chrono::milliseconds kRedrawInterval(250);
constexpr int kBarWidth = 24;

std::string Bytes(double count) {
    static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
    char text[32];
    if (count < 1024) {
        std::snprintf(text, sizeof text, "%.0f B", count);
        return text;
    }
    // Starts below the first unit because the first division already makes KiB: 1572864 becomes
    // 1536, then 1.5 with unit 1, "1.5 MiB". Counts past TiB stay in TiB.
    int unit = -1;
    while (count >= 1024 && unit < 3) {
        count /= 1024;
        ++unit;
    }
    std::snprintf(text, sizeof text, "%.1f %s", count, kUnits[unit]);
    return text;
}

}  // namespace

std::string FormatTransferProgress(uint64_t done, uint64_t total,
                                   std::chrono::duration<double> elapsed) {
    const double fraction =
        total == 0 ? 1.0 : static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    const double rate = elapsed.count() > 0 ? static_cast<double>(done) / elapsed.count() : 0;
    // Rounded down, so the bar fills up only at the whole: 0.15 of 24 is 3.6 and draws 3 marks.
    const int filled = static_cast<int>(fraction * kBarWidth);
    const std::string bar =
        std::string(static_cast<size_t>(filled), '#') + std::string(kBarWidth - filled, '-');
    char text[128];
    std::snprintf(text, sizeof text, "%10s of %s %11s/s  [%s] %3d%%",
                  Bytes(static_cast<double>(done)).c_str(),
                  Bytes(static_cast<double>(total)).c_str(), Bytes(rate).c_str(), bar.c_str(),
                  static_cast<int>(fraction * 100));
    return text;
}

TransferProgress::TransferProgress(uint64_t total)
    : TransferProgress(
          total, StandardErrorIsTerminal(),
          [](const std::string& text) {
              std::fputs(text.c_str(), stderr);
              std::fflush(stderr);
          },
          [] { return std::chrono::steady_clock::now(); }) {}

TransferProgress::TransferProgress(uint64_t total, bool shown, Writer write, Clock clock)
    : total_(total), shown_(shown), write_(std::move(write)), clock_(std::move(clock)) {
    start_ = drawn_at_ = clock_();
}

void TransferProgress::Update(uint64_t done) {
    // Stored before the early returns, so that Finish shows the latest count even when this call
    // draws nothing.
    done_ = done;
    if (!shown_ || finished_)
        return;
    const auto now = clock_();
    if (now - drawn_at_ < kRedrawInterval)
        return;
    drawn_at_ = now;
    Draw();
}

void TransferProgress::Finish() {
    // drawn_ stays false when shown_ is false, so this also keeps a hidden progress from writing a
    // newline.
    if (!drawn_ || finished_)
        return;
    Draw();
    write_("\n");
    finished_ = true;
}

void TransferProgress::Draw() {
    const std::chrono::duration<double> elapsed = clock_() - start_;
    // The line is drawn over the one before, of the same width.
    write_("\r" + FormatTransferProgress(done_, total_, elapsed));
    drawn_ = true;
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace quivan::phone
