// The library's exports over one process-wide SlideLink. No exception leaves an export: each
// one catches everything and answers with a failure code.
#include <exception>
#include <memory>
#include <mutex>

#include "base/host_files.h"
#include "base/library_export.h"
#include "base/log.h"
#include "base/program_dir.h"
#include "slidelink/office_pipe.h"
#include "slidelink/result_codes.h"
#include "slidelink/slide_link.h"
#include "slidelink/slidelink.h"
#include "slidelink/uno_presentation_backend.h"

// C linkage keeps the exported names unmangled, so they can be looked up exactly as written below.
#define SLIDELINK_EXPORT extern "C" QUIVAN_EXPORT

namespace quivan::slidelink {
namespace {

// Beside the host in a tree, in the user's cache folder in a package (its parent is made
// there first: the picture folder itself is made by Init).
std::filesystem::path PictureFolderBesideHost() {
    const std::filesystem::path folder = SlidePictureFolder(ProgramDirectory());
    std::error_code ignored;
    // The error_code overload keeps a failed creation from throwing out of the LibraryState
    // constructor. The path is returned either way.
    if (!folder.empty() && IsPackagedProgram(ProgramDirectory()))
        std::filesystem::create_directories(folder.parent_path(), ignored);
    return folder;
}

struct LibraryState {
    // The order of the members matters: link is built on backend, so backend must be declared
    // first. Destruction runs in reverse, so link goes while backend still exists.
    LibraryState() : backend(OfficePipeName()), link(backend, PictureFolderBesideHost()) {}
    UnoPresentationBackend backend;
    SlideLink link;
};

// Guards the state pointer and is held for the whole of an export's call, so calls into SlideLink
// run one at a time and a slow one holds up the others.
std::mutex state_mutex;
std::unique_ptr<LibraryState> state;

// Runs an export on the state made by InitPPT; kSlideMissing before it.
template <typename Call>
int Guarded(const char* name, Call call) noexcept {
    try {
        // The lock is taken inside the try block because locking can throw, and an exception
        // leaving this noexcept function would end the process.
        std::lock_guard lock(state_mutex);
        if (!state)
            return kSlideMissing;
        return call(state->link);
    } catch (const std::exception& error) {
        Log("slidelink: %s failed: %s", name, error.what());
    } catch (...) {
        Log("slidelink: %s failed", name);
    }
    return slidelink::kSlideInternalError;
}

}  // namespace
}  // namespace quivan::slidelink

using quivan::slidelink::SlideLink;

SLIDELINK_EXPORT int InitPPT() {
    try {
        std::lock_guard lock(quivan::slidelink::state_mutex);
        // A repeated call keeps the existing state and runs Init on it again. If the constructor
        // throws, state stays empty and a later call can try anew. Failure is reported as 0 here,
        // unlike the other exports.
        if (!quivan::slidelink::state)
            quivan::slidelink::state = std::make_unique<quivan::slidelink::LibraryState>();
        return quivan::slidelink::state->link.Init();
    } catch (...) {
        quivan::Log("slidelink: InitPPT failed");
        return 0;
    }
}

SLIDELINK_EXPORT int Dispos() {
    try {
        std::lock_guard lock(quivan::slidelink::state_mutex);
        // Without a state there is nothing to dispose of, and that counts as success.
        if (!quivan::slidelink::state)
            return 0;
        const int result = quivan::slidelink::state->link.Dispose();
        // Dropping the state makes the guarded exports answer kSlideMissing until InitPPT builds a
        // new one.
        quivan::slidelink::state.reset();
        return result;
    } catch (...) {
        quivan::Log("slidelink: Dispos failed");
        quivan::slidelink::state.reset();
        return quivan::slidelink::kSlideInternalError;
    }
}

SLIDELINK_EXPORT int ReleasePPT() {
    try {
        std::lock_guard lock(quivan::slidelink::state_mutex);
        // Unlike Dispos this keeps the state, so the other exports go on working without another
        // InitPPT. Before InitPPT it does nothing and still answers 0.
        if (quivan::slidelink::state)
            quivan::slidelink::state->link.Release();
        return 0;
    } catch (...) {
        quivan::Log("slidelink: ReleasePPT failed");
        return quivan::slidelink::kSlideInternalError;
    }
}

SLIDELINK_EXPORT int GetOpenedPPTTitles(uint8_t* out, int capacity) {
    // Capturing by reference is enough, because Guarded runs the call before it returns and does
    // not keep it.
    return quivan::slidelink::Guarded(
        "GetOpenedPPTTitles", [&](SlideLink& link) { return link.GetOpenedTitles(out, capacity); });
}

SLIDELINK_EXPORT int GetSlideCount(int index) {
    return quivan::slidelink::Guarded("GetSlideCount",
                                      [&](SlideLink& link) { return link.GetSlideCount(index); });
}

SLIDELINK_EXPORT int GetSlideImage(int index, int slide, int width, int height, char16_t* path,
                                   int capacity) {
    // The arguments go on to SlideLink unchecked; the one thing tested at this level is that the
    // state exists.
    return quivan::slidelink::Guarded("GetSlideImage", [&](SlideLink& link) {
        return link.GetSlideImage(index, slide, width, height, path, capacity);
    });
}

SLIDELINK_EXPORT int SelectSlide(int index, int slide) {
    return quivan::slidelink::Guarded(
        "SelectSlide", [&](SlideLink& link) { return link.SelectSlide(index, slide); });
}

SLIDELINK_EXPORT int RunPPT(int index, int slide) {
    return quivan::slidelink::Guarded("RunPPT",
                                      [&](SlideLink& link) { return link.Run(index, slide); });
}

SLIDELINK_EXPORT int ExitRunPPT() {
    return quivan::slidelink::Guarded("ExitRunPPT",
                                      [&](SlideLink& link) { return link.ExitRun(); });
}

SLIDELINK_EXPORT int GetPresentationDetail(int index, uint8_t* out, int capacity) {
    return quivan::slidelink::Guarded("GetPresentationDetail", [&](SlideLink& link) {
        return link.GetPresentationDetail(index, out, capacity);
    });
}
