/*
 * Lists drives and folders, reads files, and deletes or renames paths given in the phone's form.
 * Each path first goes through ToWindowsPath; deleting and renaming then trim trailing separators
 * and refuse drive roots before anything on disk is touched. Sizes and times arrive from the
 * system as two 32-bit halves, which Combine joins, and times are then turned into seconds since
 * 1970. An open file lives in a Win32FileReader, which owns its handle.
 */
#include "platform/win32/win32_file_system.h"

#include <windows.h>

#include "platform/win32/wide_text.h"

namespace quivan {

namespace {

constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ull;  // 1970-01-01 in FILETIME
constexpr uint64_t kFileTimeUnitsPerSecond = 10000000ull;
// The attribute bits the phone knows; they have the system's own values.
constexpr DWORD kPhoneAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                   FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE |
                                   FILE_ATTRIBUTE_NORMAL;

uint64_t Combine(DWORD high, DWORD low) {
    // Widened before the shift, since shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301.
    return (static_cast<uint64_t>(high) << 32) | low;
}

int64_t ToUnixSeconds(const FILETIME& time) {
    return FileTimeToUnixSeconds(Combine(time.dwHighDateTime, time.dwLowDateTime));
}

uint32_t PhoneDriveType(UINT type) {
    switch (type) {
        case DRIVE_NO_ROOT_DIR:
            return kDriveNoRootFolder;
        case DRIVE_REMOVABLE:
            return kDriveRemovable;
        case DRIVE_FIXED:
            return kDriveFixed;
        case DRIVE_REMOTE:
            return kDriveRemote;
        case DRIVE_CDROM:
            return kDriveCdRom;
        case DRIVE_RAMDISK:
            return kDriveRamDisk;
        default:
            return kDriveUnknown;
    }
}

// "C:\a\\" becomes "C:\a", but the separator after a colon stays, because "C:" alone means the
// drive's current folder. "C:\\" shrinks to "C:\", which IsRoot then recognises.
std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 1 && path.back() == L'\\' && path[path.size() - 2] != L':') {
        path.pop_back();
    }
    return path;
}

// Takes over the open handle and closes it when destroyed. The size is the one found at opening
// and does not follow later changes to the file.
class Win32FileReader : public FileReader {
public:
    Win32FileReader(HANDLE file, uint64_t size) : file_(file), size_(size) {}
    ~Win32FileReader() override { CloseHandle(file_); }
    Win32FileReader(const Win32FileReader&) = delete;
    Win32FileReader& operator=(const Win32FileReader&) = delete;

    uint64_t Size() const override { return size_; }
    int64_t Read(uint8_t* buffer, size_t capacity) override {
        // ReadFile takes a 32-bit count: a capacity of 0x100000000 would be cut to 0 and look like
        // the end of the file. One call therefore reads at most 0x40000000 bytes, and callers must
        // go by the returned count; 0 is the end, -1 a failure.
        DWORD wanted = capacity > 0x40000000 ? 0x40000000 : static_cast<DWORD>(capacity);
        DWORD read = 0;
        if (!ReadFile(file_, buffer, wanted, &read, nullptr))
            return -1;
        return read;
    }

private:
    HANDLE file_;
    uint64_t size_;
};

// Removes path and, for a folder, everything in it. A link or junction is removed itself;
// what it points at is left alone.
bool RemoveTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // DeleteFileW refuses a read-only file, so the attribute goes first. A failure here is not
    // checked, as the removal itself will then report it.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return DeleteFileW(path.c_str()) != 0;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            bool all_removed = true;
            do {
                const std::wstring name = found.cFileName;
                // Following these two would lead back into this folder and up into its parent.
                if (name == L"." || name == L"..")
                    continue;
                // The call stands before && so that one failure does not keep the remaining
                // entries from being tried. A false result can thus leave the folder partly
                // emptied.
                all_removed = RemoveTree(path + L"\\" + name) && all_removed;
            } while (FindNextFileW(search, &found));
            // The open search keeps the folder in use, so it must end before RemoveDirectoryW.
            FindClose(search);
            if (!all_removed)
                return false;
        }
    }
    return RemoveDirectoryW(path.c_str()) != 0;
}

// A drive root ("C:\") or nothing left of the path: never deleted or moved.
bool IsRoot(const std::wstring& path) {
    // The last test matches "C:", "C:\" and also a three-character drive-relative path such as
    // "C:a"; "C:\a" has four characters and passes.
    return path.empty() || path == L"\\" ||
           (path.size() <= 3 && path.size() >= 2 && path[1] == L':');
}

}  // namespace

std::wstring ToWindowsPath(std::u16string_view path) {
    std::wstring result = ToWide(path);
    for (wchar_t& c : result) {
        if (c == L'/')
            c = L'\\';
    }
    return result;
}

int64_t FileTimeToUnixSeconds(uint64_t file_time) {
    // The two sides are split because the subtraction is unsigned and would wrap for times before
    // 1970.
    if (file_time >= kUnixEpochAsFileTime) {
        return static_cast<int64_t>((file_time - kUnixEpochAsFileTime) / kFileTimeUnitsPerSecond);
    }
    // Rounds away from zero, so that earlier times round down as later ones do: one unit before
    // 1970 gives (1 + 9999999) / 10000000 = 1, returned as -1.
    return -static_cast<int64_t>((kUnixEpochAsFileTime - file_time + kFileTimeUnitsPerSecond - 1) /
                                 kFileTimeUnitsPerSecond);
}

bool Win32FileSystem::ListDrives(std::vector<DriveInfo>& drives) {
    drives.clear();
    wchar_t roots[512] = {};
    const DWORD length = GetLogicalDriveStringsW(511, roots);
    // A result above 511 is the size that would have been needed; the buffer then holds no usable
    // list.
    if (length == 0 || length > 511)
        return false;
    // The roots lie one after another, each ended by a zero, with an empty string after the last;
    // adding 1 steps over a root's own zero.
    for (const wchar_t* root = roots; *root; root += wcslen(root) + 1) {
        DriveInfo drive;
        drive.root = FromWide(root);
        drive.type = PhoneDriveType(GetDriveTypeW(root));
        ULARGE_INTEGER available{}, total{}, free_total{};
        // Asking an empty removable drive must not raise the system's "insert a disk" box.
        const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS);
        // A drive whose space cannot be read is still listed. The free figure is what this user
        // may use, which a quota can make smaller than free_total.
        if (GetDiskFreeSpaceExW(root, &available, &total, &free_total)) {
            drive.space_known = true;
            drive.free_bytes = available.QuadPart;
            drive.total_bytes = total.QuadPart;
        }
        // The error mode belongs to the whole process, so the previous one is put back for each
        // drive.
        SetErrorMode(previous);
        drives.push_back(std::move(drive));
    }
    return true;
}

bool Win32FileSystem::ListFolder(const std::u16string& path, std::vector<FolderEntry>& entries) {
    entries.clear();
    std::wstring pattern = ToWindowsPath(path);
    // "C:\a" becomes "C:\a\*". For "C:" the added separator makes the search start at the root,
    // not at the drive's current folder.
    if (!pattern.empty() && pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        FolderEntry entry;
        entry.name = FromWide(found.cFileName);
        entry.attributes = found.dwFileAttributes & kPhoneAttributes;
        entry.creation_time = ToUnixSeconds(found.ftCreationTime);
        entry.access_time = ToUnixSeconds(found.ftLastAccessTime);
        entry.write_time = ToUnixSeconds(found.ftLastWriteTime);
        entry.size = Combine(found.nFileSizeHigh, found.nFileSizeLow);
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

// Sharing read, write and delete lets other programs go on using the file while it is read. Null
// is returned when it cannot be opened or is a folder.
std::unique_ptr<FileReader> Win32FileSystem::OpenForReading(const std::u16string& path) {
    HANDLE file = CreateFileW(ToWindowsPath(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // No reader owns the handle yet, so it has to be closed here.
        CloseHandle(file);
        return nullptr;
    }
    return std::make_unique<Win32FileReader>(file, Combine(info.nFileSizeHigh, info.nFileSizeLow));
}

bool Win32FileSystem::DeleteTree(const std::u16string& path) {
    // Trimmed before the root test, so that extra separators cannot carry a root past it.
    const std::wstring target = WithoutTrailingSeparators(ToWindowsPath(path));
    return !IsRoot(target) && RemoveTree(target);
}

// Works for files and folders. Flags of 0 also leave out MOVEFILE_COPY_ALLOWED, so a file cannot
// be moved to another volume this way.
bool Win32FileSystem::Rename(const std::u16string& from, const std::u16string& to) {
    const std::wstring source = WithoutTrailingSeparators(ToWindowsPath(from));
    const std::wstring target = WithoutTrailingSeparators(ToWindowsPath(to));
    if (IsRoot(source) || IsRoot(target))
        return false;
    // Without MOVEFILE_REPLACE_EXISTING an existing target is never replaced.
    return MoveFileExW(source.c_str(), target.c_str(), 0) != 0;
}

std::unique_ptr<FileSystemPort> MakeNativeFileSystem() {
    return std::make_unique<Win32FileSystem>();
}

}  // namespace quivan
