// The private folder that exported slide pictures are written to.
#pragma once

#include <filesystem>

namespace quivan::slidelink {

// Creates the folder, readable only by its owner. Returns 1 when it was newly created, 0 when
// it already existed or could not be made.
int CreatePictureFolder(const std::filesystem::path& folder);

// Deletes the folder with everything in it (symbolic links are removed, never followed).
// Returns 0, also when there is no folder, or the system error code of the first failure.
int RemovePictureFolder(const std::filesystem::path& folder);

}  // namespace quivan::slidelink
