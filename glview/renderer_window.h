// The full-screen GLUT window "Screen Render" that draws the host's picture area every frame
// and follows the host's commands.
#pragma once

#include "platform/shared_objects.h"

namespace quivan::glview {

// Opens the window and draws until the host's quit command; returns the process's exit code
// (0 after the quit). The GLUT main loop runs on the calling thread.
int RunRendererWindow(SharedMemory& picture_area, SharedMemory& command_area,
                      NamedEvent& command_event);

}  // namespace quivan::glview
