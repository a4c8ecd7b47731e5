// Where the host's own files live. A program tree (the build's bin/ folder, or a copy of it)
// keeps everything beside the program. An installed package is recognised by the marker file
// it installs beside the program (".packaged"), never by write access: the package's folder
// is writable by root, and nothing is ever written there. A packaged host keeps what it
// writes in the user's folders (XDG base directories) instead.
#pragma once

#include <filesystem>
#include <string_view>

namespace quivan {

// The marker's file name beside the program.
inline constexpr char kPackagedMarker[] = ".packaged";

bool IsPackagedProgram(const std::filesystem::path& program_directory);

// $XDG_CONFIG_HOME, $XDG_CACHE_HOME and $XDG_DATA_HOME when they hold absolute paths, else
// $HOME/.config, $HOME/.cache and $HOME/.local/share; empty when neither is known.
std::filesystem::path UserConfigHome();
std::filesystem::path UserCacheHome();
std::filesystem::path UserDataHome();

// The security profile: "profile" beside the program in a tree; Quivan/profile in the
// user's configuration folder in a package (empty when that folder is not known).
std::filesystem::path ProfileFile(const std::filesystem::path& program_directory);

// The presentation library's picture folder: "ppt_pictures" beside the program in a tree;
// Quivan/ppt_pictures in the user's cache folder in a package (empty when not known).
std::filesystem::path SlidePictureFolder(const std::filesystem::path& program_directory);

// A file of the phone app's folder ("verinfo", "QuivanPortable.apk"): in a package the
// user's own Quivan/Android folder in the data folder comes first, then the one beside the
// program. The first that holds the file; the one beside the program when none does.
std::filesystem::path AndroidFile(const std::filesystem::path& program_directory,
                                  std::string_view name);

}  // namespace quivan
