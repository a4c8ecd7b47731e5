// A long transfer's progress for a person at a terminal: the bytes so far and of how many, the
// rate and a bar, on one line of standard error that is redrawn at most four times a second.
// Where standard error is no terminal (a file, a pipe, a test) nothing is drawn.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace quivan::phone {

// "  1.5 MiB of 10.0 MiB   3.0 MiB/s  [####--------------------]  15%": done of total bytes
// after elapsed.
std::string FormatTransferProgress(uint64_t done, uint64_t total,
                                   std::chrono::duration<double> elapsed);

class TransferProgress {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Writer = std::function<void(const std::string&)>;

    // On standard error when it is a terminal.
    explicit TransferProgress(uint64_t total);
    // shown: whether to draw at all; write gets each piece of text, clock gives the time.
    TransferProgress(uint64_t total, bool shown, Writer write, Clock clock);

    // The transfer has come to done bytes: redrawn when the last drawing is old enough (the
    // first one a quarter of a second after the start, so a short transfer draws nothing).
    void Update(uint64_t done);
    // Draws the last state and ends the line, when anything was drawn.
    void Finish();

private:
    void Draw();

    uint64_t total_;
    bool shown_;
    Writer write_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawn_at_;
    uint64_t done_ = 0;
    bool drawn_ = false;
    bool finished_ = false;
};

// True when standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace quivan::phone
