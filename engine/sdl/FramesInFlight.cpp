/*
 * Picks glFinish once, at construction, for framePresented() to call; a failed check leaves
 * finish_ null and that call does nothing.
 */
#include "engine/sdl/FramesInFlight.h"

#include <cstring>

namespace eng {

FramesInFlight::FramesInFlight(SDL_Renderer* renderer)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!renderer || !driver || std::strcmp(driver, "offscreen") != 0) return;
    SDL_RendererInfo info{};
    // Comparing six characters accepts "opengl" and "opengles2" alike.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) ||
        !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return;
    finish_ = reinterpret_cast<FinishFunction>(SDL_GL_GetProcAddress("glFinish"));
}

void FramesInFlight::framePresented() const
{
    if (finish_) finish_();
}

} // namespace eng
