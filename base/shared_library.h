// A shared library loaded by full path for one use and freed when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace quivan {

class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;

    // Loads the library; false (with Error() telling why) when it cannot be loaded.
    bool Load(const std::filesystem::path& path);
    void Free();
    bool IsLoaded() const { return handle_ != nullptr; }
    // The address of an export, or null.
    void* Find(const char* name) const;
    template <typename Function>
    Function* FindFunction(const char* name) const {
        return reinterpret_cast<Function*>(Find(name));
    }
    const std::string& Error() const { return error_; }

    // The file name of the library called name: "name.so", or "name.dll" on Windows.
    static std::string FileName(const std::string& name);
    // That file in directory.
    static std::filesystem::path PathIn(const std::filesystem::path& directory,
                                        const std::string& name);
    // That file in the program's own folder.
    static std::filesystem::path BesideProgram(const std::string& name);

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace quivan
