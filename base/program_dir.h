// The folder that holds the running program; the host's own files stand beside it.
#pragma once

#include <filesystem>
#include <string>

namespace quivan {

std::filesystem::path ProgramDirectory();

// The file name of the program called name: name itself, or "name.exe" on Windows.
std::string ProgramFileName(const std::string& name);

}  // namespace quivan
