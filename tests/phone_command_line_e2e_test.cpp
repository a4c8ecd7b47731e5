// quivan-phone's command line: the real program run as a child process, its arguments in, its
// exit code and the first line of its standard output and standard error out. Without a host
// (help, wrong commands and options, numbers, no answer, the power commands' question) and
// against the real host started with --no-power.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/child_process.h"
#include "testing/commands.h"
#include "testing/free_port.h"
#include "testing/host_process.h"
#include "testing/temp_folder.h"

namespace quivan {
namespace {

using namespace std::chrono_literals;

// The folder comes from the build through a macro, so the tests run the program in that folder and
// not one found on PATH.
const std::string kPhoneTool = std::string(QUIVAN_BIN_DIR) + "/quivan-phone";
// Ends the messages about a wrong command line; the messages about a missing answer or a missing
// --yes do not carry it and are compared without it.
const std::string kSeeHelp = "; see quivan-phone --help";

// Inside single quotes the shell takes every character as it stands, except the quote itself: that
// one closes the word, adds an escaped quote and opens the word again, so it's becomes 'it'\''s'.
// An empty word becomes '' and still counts as an argument, which the case with an empty --timeout
// value relies on.
std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Without a newline find gives npos and substr returns the whole text, so an unfinished line is
// still compared.
std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Counts newline characters, so a last line without its newline is not counted: an error message
// that lacks it gives 0 and fails the comparison with 1 in Check.
size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct Outcome {
    int exit_code = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs quivan-phone with the arguments, standard input from /dev/null (no terminal).
Outcome RunPhone(const std::vector<std::string>& arguments) {
    // Declared first and so destroyed last, after the file inside it has been read.
    testing::TempFolder folder("quivan-phone-cli");
    const auto errors = folder / "stderr";
    // With exec the shell turns into the program, so no shell stays between the test and the
    // process whose exit code it wants.
    std::string command = "exec " + ShellQuoted(kPhoneTool);
    for (const std::string& argument : arguments)
        command += " " + ShellQuoted(argument);
    // Standard error goes to a file of its own because RunCommand captures only standard output
    // here; that keeps the two streams apart.
    command += " </dev/null 2>" + ShellQuoted(errors.string());
    testing::CommandResult result = testing::RunCommand(command, testing::Captured::kOutputOnly);
    // Opened only after the command has ended, when everything it had to say is in the file.
    std::ifstream in(errors);
    return {result.exit_code, result.output, std::string(std::istreambuf_iterator<char>(in), {})};
}

std::string Describe(const std::vector<std::string>& arguments) {
    std::string text = "quivan-phone";
    for (const std::string& argument : arguments)
        text += " " + ShellQuoted(argument);
    return text;
}

struct Case {
    std::vector<std::string> arguments;
    // 0 when the command or the help succeeded, 1 when no answer came, 2 when the command line was
    // refused, which includes a power command that lacks --yes and has no terminal.
    int exit_code;
    std::string first_out;  // the first line of standard output ("" when it must be empty)
    std::string first_err;  // the first line of standard error ("" when it must be empty)
};

void Check(const Case& c) {
    // The cases run in loops over tables, so the trace names the command line in each failure
    // message.
    SCOPED_TRACE(Describe(c.arguments));
    const Outcome outcome = RunPhone(c.arguments);
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.out << outcome.err;
    // An empty expectation is a demand for silence, not a case left unchecked. Otherwise only the
    // first line counts, so the help text below its usage line can change freely.
    if (c.first_out.empty()) {
        EXPECT_EQ(outcome.out, "");
    } else {
        EXPECT_EQ(FirstLine(outcome.out), c.first_out) << outcome.out;
    }
    if (c.first_err.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        EXPECT_EQ(FirstLine(outcome.err), c.first_err);
        // What went wrong in one line, never the whole usage.
        EXPECT_EQ(Lines(outcome.err), 1u) << outcome.err;
    }
}

TEST(PhoneCommandLine, HelpGoesToStandardOutputAndWrongWordsGetOneLine) {
    const std::string usage = "usage: quivan-phone [options] COMMAND [ARGUMENTS] [options]";
    // Help wins even after a command, as in ping --help. An unknown option is tried before the
    // command, after it and behind an option that has a value, and each time the message must name
    // the option and not the word that follows it.
    const Case cases[] = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"help"}, 0, usage, ""},
        {{"ping", "--help"}, 0, usage, ""},
        {{}, 2, "", "quivan-phone: no command" + kSeeHelp},
        {{"frobnicate"}, 2, "", "quivan-phone: unknown command frobnicate" + kSeeHelp},
        {{"--frobnicate", "ping"}, 2, "", "quivan-phone: unknown option --frobnicate" + kSeeHelp},
        {{"ping", "--frobnicate"}, 2, "", "quivan-phone: unknown option --frobnicate" + kSeeHelp},
        {{"-p", "39000", "ping"}, 2, "", "quivan-phone: unknown option -p" + kSeeHelp},
        {{"--no-connect", "key", "a"},
         2,
         "",
         "quivan-phone: --no-connect goes after the command" + kSeeHelp},
        {{"screen", "--out", "shots", "--frobnicate", "1"},
         2,
         "",
         "quivan-phone: unknown option --frobnicate" + kSeeHelp},
        {{"ping", "now"}, 2, "", "quivan-phone: ping takes no arguments" + kSeeHelp},
        {{"files"}, 2, "", "quivan-phone: files needs ls, get, rm or mv" + kSeeHelp},
        {{"files", "get", "x"}, 2, "", "quivan-phone: wrong arguments for files get" + kSeeHelp},
        {{"mouse", "sideways"},
         2,
         "",
         "quivan-phone: mouse needs left, right, middle, move DX DY or wheel N" + kSeeHelp},
        {{"screen"}, 2, "", "quivan-phone: screen needs --out DIR" + kSeeHelp},
        {{"slides"}, 2, "", "quivan-phone: slides needs --steps" + kSeeHelp},
        {{"update-client"},
         2,
         "",
         "quivan-phone: update-client needs the file to write the package to" + kSeeHelp},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(PhoneCommandLine, OptionsAreCheckedWhereverTheyStand) {
    const std::string timeout =
        "quivan-phone: --timeout needs a whole number of milliseconds from 1 to 3600000, not ";
    // The values sit at or past the edges: 0 is just below the lowest timeout and 70000 is above
    // 65535. 12ms and 39000x begin with digits, so a parser that stopped at the first other
    // character would wrongly take 12 and 39000. The -5 after --timeout must be read as its value,
    // not as an unknown option.
    const Case cases[] = {
        {{"--timeout", "abc", "ping"}, 2, "", timeout + "\"abc\"" + kSeeHelp},
        {{"ping", "--timeout", "-5"}, 2, "", timeout + "\"-5\"" + kSeeHelp},
        {{"ping", "--timeout", ""}, 2, "", timeout + "\"\"" + kSeeHelp},
        {{"ping", "--timeout=0"}, 2, "", timeout + "\"0\"" + kSeeHelp},
        {{"ping", "--timeout", "12ms"}, 2, "", timeout + "\"12ms\"" + kSeeHelp},
        {{"ping", "--timeout"}, 2, "", "quivan-phone: missing value after --timeout" + kSeeHelp},
        {{"--port", "70000", "ping"},
         2,
         "",
         "quivan-phone: --port needs a whole number from 1 to 65535, not \"70000\"" + kSeeHelp},
        {{"ping", "--port", "39000x"},
         2,
         "",
         "quivan-phone: --port needs a whole number from 1 to 65535, not \"39000x\"" + kSeeHelp},
        {{"ping", "--host", "nowhere"},
         2,
         "",
         "quivan-phone: --host needs an IPv4 address, not \"nowhere\"" + kSeeHelp},
        {{"video", "clip.h264", "--hold", "abc"},
         2,
         "",
         "quivan-phone: --hold needs a whole number of milliseconds from 0 to 3600000, not "
         "\"abc\"" +
             kSeeHelp},
        {{"video", "clip.h264", "--fps", "fast"},
         2,
         "",
         "quivan-phone: --fps takes a rate above 0 and up to 1000" + kSeeHelp},
        {{"slides", "--wait", "-5", "--steps", "list"},
         2,
         "",
         "quivan-phone: --wait needs a number" + kSeeHelp},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(PhoneCommandLine, NoAnswerIsSaidWithTheTimeWaitedBeforeOrAfterTheCommand) {
    // Nothing listens on a free port.
    const std::string port = std::to_string(testing::FindFreePortBase());
    // Port 0 would be refused as out of range with exit code 2, and the cases below would then
    // fail for the wrong reason.
    ASSERT_NE(port, "0");
    // The message repeats the timeout given, so this number and the 300 in each case change
    // together.
    const std::string nothing = "quivan-phone: no answer within 300 ms";
    const Case cases[] = {
        {{"--port", port, "--timeout", "300", "ping"}, 1, "", nothing},
        {{"ping", "--port", port, "--timeout", "300"}, 1, "", nothing},
        {{"--timeout=300", "raw", "08", "--port=" + port}, 1, "", nothing},
    };
    for (const Case& c : cases)
        Check(c);
}

TEST(PhoneCommandLine, PowerCommandsWithoutATerminalNeedYes) {
    const std::string port = std::to_string(testing::FindFreePortBase());
    // Nothing was started on this port, so exit code 2 instead of the 1 for no answer shows that
    // the refusal comes before any wait for a host.
    const Case cases[] = {
        {{"system", "4", "--port", port},
         2,
         "",
         "quivan-phone: system 4 would restart the host's computer; with no terminal to ask on, "
         "it is sent only with --yes"},
        {{"system", "5", "--port", port},
         2,
         "",
         "quivan-phone: system 5 would power off the host's computer; with no terminal to ask "
         "on, it is sent only with --yes"},
        {{"--port", port, "system", "6"},
         2,
         "",
         "quivan-phone: system 6 would shut down the host's computer; with no terminal to ask on, "
         "it is sent only with --yes"},
    };
    for (const Case& c : cases)
        Check(c);
}

class PhoneCommandLineWithHost : public ::testing::Test {
protected:
    // A failed start is fatal, so the test body is skipped instead of running without a host.
    void SetUp() override { ASSERT_TRUE(host.Start()) << host.Log(); }
    // The exit code is checked after every test, so a host that ends badly fails the test even
    // when its answers were right.
    void TearDown() override { EXPECT_EQ(host.Stop(), 0) << host.Log(); }

    std::string Port() const { return std::to_string(host.PortBase()); }

    // The option is what makes these tests harmless to run: the host logs a power command and
    // leaves the computer on.
    testing::HostProcess host;  // --no-power
};

TEST_F(PhoneCommandLineWithHost, OptionsAfterTheCommandReachTheHost) {
    const Outcome outcome = RunPhone({"ping", "--port", Port()});
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the time after it differs from run to run.
    EXPECT_EQ(FirstLine(outcome.out).rfind("answer 01 from 127.0.0.1 in ", 0), 0u) << outcome.out;
    EXPECT_EQ(outcome.err, "");
}

TEST_F(PhoneCommandLineWithHost, PowerCommandsGoWithYesBeforeOrAfterTheCommand) {
    Check({{"--yes", "system", "4", "--port", Port()}, 0, "system command 4", ""});
    // The exit code tells only the sender's side; this line shows that the command arrived as the
    // right one and was not carried out.
    EXPECT_TRUE(host.WaitForLog("system: restart asked for; not carried out")) << host.Log();
    // Here the options even stand between system and its number, which must still be found.
    Check({{"system", "--port", Port(), "6", "--yes"}, 0, "system command 6", ""});
    EXPECT_TRUE(host.WaitForLog("system: shut down asked for; not carried out")) << host.Log();
}

// quivan-phone with a pseudo-terminal as its standard input, where it asks its question.
class PhoneOnTerminal {
public:
    PhoneOnTerminal() {
        // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test
        // program.
        terminal_ = posix_openpt(O_RDWR | O_NOCTTY);
        // The other end can be opened only after grantpt and unlockpt. If a step fails, name_
        // stays empty and Start returns false.
        if (terminal_ >= 0 && grantpt(terminal_) == 0 && unlockpt(terminal_) == 0) {
            if (const char* name = ptsname(terminal_))
                name_ = name;
        }
    }
    ~PhoneOnTerminal() {
        if (terminal_ >= 0)
            close(terminal_);
    }

    bool Start(const std::vector<std::string>& arguments) {
        if (name_.empty())
            return false;
        std::vector<std::string> words = {kPhoneTool};
        words.insert(words.end(), arguments.begin(), arguments.end());
        testing::ChildProcess::Options options;
        // The child gets the terminal end by its name, while this object keeps the master end to
        // type into.
        options.input = name_;
        return child_.Start(words, options);
    }
    // The terminal hands over input by whole lines, so the text needs its newline or the program
    // goes on waiting. A partial write counts as failure.
    bool Type(const std::string& text) {
        return write(terminal_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    testing::ChildProcess& Child() { return child_; }

private:
    int terminal_ = -1;
    std::string name_;
    testing::ChildProcess child_;
};

TEST_F(PhoneCommandLineWithHost, OnATerminalPowerCommandsAskFirst) {
    const std::string question = "really power off the host's computer? [y/N] ";
    {
        PhoneOnTerminal phone;
        ASSERT_TRUE(phone.Start({"system", "5", "--port", Port()}));
        ASSERT_TRUE(phone.Child().WaitForOutput(question, 10s)) << phone.Child().Output();
        ASSERT_TRUE(phone.Type("n\n"));
        // Compared as an optional, so a missing exit code fails instead of passing for a number.
        EXPECT_EQ(phone.Child().WaitForExit(10s), std::optional<int>(1)) << phone.Child().Output();
        // The typed n is missing from the expected text because the terminal echoes it to the
        // master end, not into the child's output.
        EXPECT_EQ(phone.Child().Output(), question + "quivan-phone: not sent\n");
    }
    {
        PhoneOnTerminal phone;
        ASSERT_TRUE(phone.Start({"system", "5", "--port", Port()}));
        ASSERT_TRUE(phone.Child().WaitForOutput(question, 10s)) << phone.Child().Output();
        ASSERT_TRUE(phone.Type("y\n"));
        EXPECT_EQ(phone.Child().WaitForExit(10s), std::optional<int>(0)) << phone.Child().Output();
        EXPECT_EQ(phone.Child().Output(), question + "system command 5\n");
    }
    // Only the second one reached the host.
    EXPECT_TRUE(host.WaitForLog("system: power off asked for; not carried out")) << host.Log();
    const std::string log = host.Log();
    const std::string line = "power off asked for";
    // The first and the last match are the same place only if the line occurs once. Both searches
    // would also agree on finding nothing, so the wait above is needed to show that the line is
    // there.
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
    // The other system commands ask nothing.
    PhoneOnTerminal phone;
    ASSERT_TRUE(phone.Start({"system", "7", "--port", Port()}));
    // Nothing is typed, so a program that asked a question would still be waiting when the time
    // runs out.
    EXPECT_EQ(phone.Child().WaitForExit(10s), std::optional<int>(0)) << phone.Child().Output();
}

}  // namespace
}  // namespace quivan
