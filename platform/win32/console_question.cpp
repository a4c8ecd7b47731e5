/*
 * Prints a question on the console and turns the typed line into yes or no. It reads single input
 * records in short waits rather than a whole line, so that a waiting question can be given up.
 * CancelQuestions sets a flag that the loop in AskYesNo checks between waits; nothing clears it,
 * so later questions end with no as well.
 */
#include "platform/win32/console_question.h"

#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <string>

#include "base/log.h"
#include "base/utf16.h"

namespace quivan {

namespace {
constexpr DWORD kPollMilliseconds = 100;
}  // namespace

bool ConsoleQuestion::AskYesNo(const std::u16string& title, const std::u16string& message,
                               const std::u16string& yes, const std::u16string& no) {
    std::lock_guard lock(ask_lock_);
    const std::string question = Utf16ToUtf8(title) + ": " + Utf16ToUtf8(message);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails for a handle that is no console, so input redirected from a file or
    // pipe ends here too.
    if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) {
        Log("question \"%s\": no console to ask on, so the answer is no", question.c_str());
        return false;
    }
    std::printf("\n%s\n  y = %s, n = %s > ", question.c_str(), Utf16ToUtf8(yes).c_str(),
                Utf16ToUtf8(no).c_str());
    std::fflush(stdout);
    std::u16string line;
    while (!cancelled_.load()) {
        DWORD ready = WaitForSingleObject(input, kPollMilliseconds);
        if (ready == WAIT_TIMEOUT)
            continue;
        if (ready != WAIT_OBJECT_0)
            break;
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!ReadConsoleInputW(input, &record, 1, &count))
            break;
        // Other records, such as key releases, still have to be read and dropped, or the handle
        // would stay signalled.
        if (count == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
            continue;
        }
        const wchar_t c = record.Event.KeyEvent.uChar.UnicodeChar;
        if (c == L'\r' || c == L'\n') {
            if (line.empty())
                continue;
            // Only the first character counts: "Yes" and "y" give true, "no" and " y" give false.
            const bool answer = std::towlower(static_cast<wint_t>(line[0])) == L'y';
            Log("question \"%s\": answered %s", question.c_str(), answer ? "yes" : "no");
            return answer;
        }
        if (c != 0)
            line += static_cast<char16_t>(c);
    }
    Log("question \"%s\": withdrawn, so the answer is no", question.c_str());
    return false;
}

void ConsoleQuestion::CancelQuestions() {
    cancelled_.store(true);
}

}  // namespace quivan
