// The named pipe on which the office application accepts the library's connection.
//
// LibreOffice listens on "quivan_slidelink" once the office setting of slidelink/office-setting
// is installed (its connection URL names that pipe), or when started with
//   soffice --accept="pipe,name=quivan_slidelink;urp;"
// One name serves every user: the office keeps a pipe's socket at /tmp/OSL_PIPE_<uid>_<name>,
// so each user's office has its own, and the library connects only to one of its own user.
// An office started with the older per-user name "quivan_slidelink_<uid>" is still found. The
// environment variable QUIVAN_SLIDELINK_PIPE names another pipe, for instance for a second
// office of the same user.
#pragma once

#include <string>
#include <string_view>

namespace quivan::slidelink {

inline constexpr const char* kOfficePipeVariable = "QUIVAN_SLIDELINK_PIPE";
// The pipe that the installed office setting names.
inline constexpr const char* kOfficePipeDefaultName = "quivan_slidelink";

// Pipe names are 1 to 64 of A-Z a-z 0-9 _ . - (nothing that could change the connect string).
bool IsValidOfficePipeName(std::string_view name);

// The pipe to connect to: QUIVAN_SLIDELINK_PIPE when it holds a valid name; otherwise
// "quivan_slidelink_<uid>" when that pipe's socket exists, else "quivan_slidelink".
std::string OfficePipeName();

// The socket file behind a pipe of this user (the UNO runtime keeps it in /tmp).
std::string OfficePipeSocketPath(std::string_view name);

// True when the pipe's socket file exists but belongs to another user: connecting to it would
// talk to a stranger's process.
bool OfficePipeIsForeign(std::string_view name);

}  // namespace quivan::slidelink
