/*
 * Writes through a temporary file with the wide Win32 calls, so that names beyond ASCII work, and
 * moves it over the target once it is flushed and closed.
 */
#include "base/atomic_file.h"

#include <windows.h>

namespace quivan {

bool WriteFileAtomically(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                         std::string* error) {
    const std::filesystem::path temporary = TemporaryPathFor(path);
    auto fail = [&](const char* step) {
        if (error) {
            *error = std::string(step) + " " + temporary.string() + ": system error " +
                     std::to_string(GetLastError());
        }
        return false;
    };
    // Share mode 0 keeps other opens out while this handle is open; CREATE_ALWAYS empties a
    // leftover temporary.
    HANDLE file = CreateFileW(temporary.wstring().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return fail("cannot create");
    DWORD written = 0;
    // An empty vector skips WriteFile and counts as written; a short write counts as a failure.
    bool ok = bytes.empty() ||
              (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size());
    ok = FlushFileBuffers(file) && ok;
    // Closed before the delete or the move, since the handle was opened without delete sharing.
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(temporary.wstring().c_str());
        return fail("cannot write");
    }
    if (!MoveFileExW(temporary.wstring().c_str(), path.wstring().c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.wstring().c_str());
        return fail("cannot replace the file with");
    }
    return true;
}

}  // namespace quivan
