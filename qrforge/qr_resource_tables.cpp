// The symbology tables as "DAT" resources of the module that carries this code (qrforge.dll,
// or a program the encoder is linked into), found by their ids.
#include <windows.h>

#include "qrforge/qr_table_store.h"

namespace quivan::qr {

namespace {

// The module holding this function: the library itself when it is a DLL.
HMODULE ThisModule() {
    static const HMODULE module = [] {
        HMODULE found = nullptr;
        GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&ThisModule), &found);
        return found;
    }();
    return module;
}

}  // namespace

std::span<const uint8_t> FindSymbologyTable(int id) {
    if (id < kFirstTableId || id > kLastTableId)
        return {};
    const HMODULE module = ThisModule();
    if (module == nullptr)
        return {};
    // Resource type names are not case-sensitive; the script stores the upper-case "DAT".
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"DAT");
    if (resource == nullptr)
        return {};
    HGLOBAL loaded = LoadResource(module, resource);
    const DWORD size = SizeofResource(module, resource);
    const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (bytes == nullptr || size == 0)
        return {};
    // A module's resources stay mapped for as long as the module is loaded.
    return {static_cast<const uint8_t*>(bytes), size};
}

}  // namespace quivan::qr
