// ProcessPort on Linux: posix_spawn with the host's environment, standard input from
// /dev/null, standard output and error shared with the host (its log) or, with
// StartWithOutput, a pipe of their own; no other descriptor, and every signal back at its
// default and unblocked (the host blocks some for itself).
#pragma once

#include "platform/process.h"

namespace quivan {

class PosixProcessPort : public ProcessPort {
public:
    std::unique_ptr<ChildProcess> Start(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments,
                                        std::string* why = nullptr) override;
    ProcessWithOutput StartWithOutput(const std::filesystem::path& program,
                                      const std::vector<std::string>& arguments,
                                      std::string* why = nullptr) override;
};

}  // namespace quivan
