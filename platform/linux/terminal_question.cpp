/*
 * Prints a question and reads the reply byte by byte, polling in short slices so that a
 * CancelQuestions call from another thread is noticed. ask_lock_ is held throughout, so
 * simultaneous questions take turns. Nothing resets cancelled_: after a cancel, later questions
 * are answered no as well.
 */
#include "platform/linux/terminal_question.h"

#include <poll.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

namespace {
constexpr int kPollMilliseconds = 100;
}  // namespace

bool TerminalQuestion::AskYesNo(const std::u16string& title, const std::u16string& message,
                                const std::u16string& yes, const std::u16string& no) {
    std::lock_guard lock(ask_lock_);
    const std::string question = Utf16ToUtf8(title) + ": " + Utf16ToUtf8(message);
    if (!isatty(STDIN_FILENO)) {
        Log("question \"%s\": no terminal to ask on, so the answer is no", question.c_str());
        return false;
    }
    std::printf("\n%s\n  y = %s, n = %s > ", question.c_str(), Utf16ToUtf8(yes).c_str(),
                Utf16ToUtf8(no).c_str());
    // The prompt ends without a newline, so it could otherwise sit in the buffer.
    std::fflush(stdout);
    std::string line;
    while (!cancelled_.load()) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        int ready = poll(&input, 1, kPollMilliseconds);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n <= 0)
            break;  // end of input: nobody will answer
        if (c == '\n' || c == '\r') {
            // Blank lines do not count as an answer; the wait goes on.
            if (line.empty())
                continue;
            // Only the first character decides: "Yes" is yes, " y" is no.
            char first = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
            bool answer = first == 'y';
            Log("question \"%s\": answered %s", question.c_str(), answer ? "yes" : "no");
            return answer;
        }
        line += c;
    }
    Log("question \"%s\": withdrawn, so the answer is no", question.c_str());
    return false;
}

void TerminalQuestion::CancelQuestions() {
    cancelled_.store(true);
}

}  // namespace quivan
