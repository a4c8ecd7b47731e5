#include "glview/renderer_window.h"

#include <GL/freeglut.h>
#include <GL/gl.h>

#include <filesystem>
#include <string>

#include "base/log.h"
#include "glview/renderer_state.h"
#include "protocol/video_bridge_layout.h"

namespace quivan::glview {

namespace {

// GLUT calls plain functions; they reach the window's state through this.
struct RendererWindow {
    SharedMemory* picture_area = nullptr;
    SharedMemory* command_area = nullptr;
    NamedEvent* command_event = nullptr;
    RendererState state;
    GLuint texture = 0;
    GLint max_texture_side = 0;
    // The texture storage allocated for uploads of part of the texture.
    uint32_t allocated_width = 0;
    uint32_t allocated_height = 0;
    bool skip_reported = false;
    bool quit = false;
};

RendererWindow* window = nullptr;

void ApplyGeometry() {
    const RendererState& state = window->state;
    const Viewport& viewport = state.viewport();
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glRotatef(state.angle(), 0.0f, 0.0f, 0.5f);
    // Top 0 and bottom H: picture row 0 is at the top.
    glOrtho(0.0, state.picture_width(), state.picture_height(), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
}

void HandlePendingCommand() {
    if (!window->command_event->IsSet())
        return;
    // Reset before reading: a command the host writes meanwhile sets the event again and is
    // read on the next frame instead of being lost.
    window->command_event->Reset();
    RendererCommand command = ReadRendererCommand(window->command_area->Data());
    switch (window->state.Apply(command)) {
        case RendererState::CommandEffect::kGeometryChanged:
            window->skip_reported = false;
            ApplyGeometry();
            break;
        case RendererState::CommandEffect::kRefused:
            Log("glview: picture size %u x %u refused", command.width, command.height);
            break;
        case RendererState::CommandEffect::kQuit:
            window->quit = true;
            glutLeaveMainLoop();
            break;
        case RendererState::CommandEffect::kNone:
            break;
    }
}

// Fills the texture from the picture area without reading past its end.
bool UploadPicture() {
    const RendererState& state = window->state;
    TextureUpload plan = PlanTextureUpload(state.picture_width(), state.picture_height(),
                                           window->picture_area->Size(), window->max_texture_side);
    const auto p = static_cast<GLsizei>(plan.texture_width);
    const auto q = static_cast<GLsizei>(plan.texture_height);
    switch (plan.kind) {
        case TextureUpload::Kind::kWholeTexture:
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, p, q, 0, GL_RGB, GL_UNSIGNED_BYTE,
                         window->picture_area->Data());
            window->allocated_width = 0;
            window->allocated_height = 0;
            return true;
        case TextureUpload::Kind::kRowsThatFit:
            if (window->allocated_width != plan.texture_width ||
                window->allocated_height != plan.texture_height) {
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, p, q, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
                window->allocated_width = plan.texture_width;
                window->allocated_height = plan.texture_height;
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p, static_cast<GLsizei>(plan.rows), GL_RGB,
                            GL_UNSIGNED_BYTE, window->picture_area->Data());
            return true;
        case TextureUpload::Kind::kSkip:
            break;
    }
    if (!window->skip_reported) {
        Log("glview: a %u x %u picture does not fit the picture area; not drawn",
            state.picture_width(), state.picture_height());
        window->skip_reported = true;
    }
    return false;
}

void Display() {
    HandlePendingCommand();
    if (window->quit)
        return;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (UploadPicture()) {
        const RendererState& state = window->state;
        const auto w = static_cast<float>(state.picture_width());
        const auto h = static_cast<float>(state.picture_height());
        const float vertices[8] = {w, h, w, 0.0f, 0.0f, 0.0f, 0.0f, h};
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, 0, state.texture_coordinates().data());
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        glFlush();
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glutSwapBuffers();
}

void Reshape(int width, int height) {
    window->state.Reshape(width, height);
    ApplyGeometry();
}

void Idle() {
    glutPostRedisplay();
}

void Keyboard(unsigned char, int, int) {}

}  // namespace

int RunRendererWindow(SharedMemory& picture_area, SharedMemory& command_area,
                      NamedEvent& command_event) {
    RendererWindow state;
    state.picture_area = &picture_area;
    state.command_area = &command_area;
    state.command_event = &command_event;
    window = &state;

    // GLUT sees one argument, the current directory; the program's own arguments mean nothing.
    std::string directory = std::filesystem::current_path().string();
    int argc = 1;
    char* argv[] = {directory.data(), nullptr};
    glutInit(&argc, argv);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_GLUTMAINLOOP_RETURNS);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH | GLUT_RGB);
    // Without a window manager the full-screen switch only resizes the window; it must
    // already stand at the screen's corner.
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(state.state.window_width(), state.state.window_height());
    glutCreateWindow("Screen Render");
    glutDisplayFunc(Display);
    glutReshapeFunc(Reshape);
    glutIdleFunc(Idle);
    glutKeyboardFunc(Keyboard);

    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glutFullScreen();
    glGenTextures(1, &state.texture);
    glBindTexture(GL_TEXTURE_2D, state.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are 3 x P bytes; for P = 2 that is 6, not a multiple of the default 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &state.max_texture_side);
    glEnableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    ApplyGeometry();

    // The loop returns after glutLeaveMainLoop (or when the window was closed); freeglut has
    // then destroyed the window with its context and texture and closed the display.
    glutMainLoop();
    window = nullptr;
    if (!state.quit) {
        Log("glview: the window was closed before the host's quit command");
        return 1;
    }
    return 0;
}

}  // namespace quivan::glview
