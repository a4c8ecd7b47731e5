// The folder that holds the running program; the host's own files stand beside it.
#pragma once

#include <filesystem>

namespace quivan {

std::filesystem::path ProgramDirectory();

}  // namespace quivan
