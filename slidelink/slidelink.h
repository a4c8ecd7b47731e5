// The exports of the slidelink library, loaded by name at run time. All use the C calling
// convention with undecorated names; buffers belong to the caller and are never written past
// the capacity given. Negative results are failures (slidelink/result_codes.h).
//
// Calling order: InitPPT first, GetOpenedPPTTitles before any call that takes an index (except
// GetPresentationDetail, which lists the decks itself when none are listed), Dispos last. The
// library is used from one thread at a time.
#pragma once

#include <cstdint>

extern "C" {

// Creates the picture folder "ppt_pictures" beside the program (in the user's cache folder
// when the host is an installed package); non-zero when it was newly created, 0 otherwise.
int InitPPT();
// Releases the connection to the office application and deletes the picture folder; 0 or the
// system error code of the folder clean-up.
int Dispos();
// Releases every object held and the connection to the office application (its threads have
// ended on return), keeping the picture folder with its pictures and the picture counter; 0.
// For a caller that ends its use but leaves the pictures for later (the host's presentation
// over the main link); the next call that needs the office connects again, and Dispos still
// ends everything.
int ReleasePPT();
// Lists the open decks into the titles buffer; bytes written (at least 1) or a failure.
int GetOpenedPPTTitles(uint8_t* out, int capacity);
int GetSlideCount(int index);
// Exports a slide picture (JPEG) into the picture folder and writes its path, zero-terminated,
// into path (capacity in UTF-16 units); 0 on success.
int GetSlideImage(int index, int slide, int width, int height, char16_t* path, int capacity);
int SelectSlide(int index, int slide);
// Shows the slide in the deck's slide show, starting the show when it is not running.
int RunPPT(int index, int slide);
// Ends the slide show started by RunPPT; 0 when none is held.
int ExitRunPPT();
// Writes the detail buffer (screen size and every slide's notes); bytes written or a failure.
int GetPresentationDetail(int index, uint8_t* out, int capacity);

}  // extern "C"

namespace quivan::slidelink {

// The exports' types, for binding them by name.
using InitPPTFunction = int();
using DisposFunction = int();
using ReleasePPTFunction = int();
using GetOpenedPPTTitlesFunction = int(uint8_t*, int);
using GetSlideCountFunction = int(int);
using GetSlideImageFunction = int(int, int, int, int, char16_t*, int);
using SelectSlideFunction = int(int, int);
using RunPPTFunction = int(int, int);
using ExitRunPPTFunction = int();
using GetPresentationDetailFunction = int(int, uint8_t*, int);

}  // namespace quivan::slidelink
