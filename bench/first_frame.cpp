// A library to preload into the desktop program (LD_PRELOAD) that ends the process as soon
// as its first frame is on the screen: the window surface updated, or a renderer presented.
// The time from the process's start to its exit is then the time to the first frame, for
// a build of any commit, with no change to the program.

#include <dlfcn.h>
#include <unistd.h>

#include <SDL.h>

namespace {

template <typename Function> Function next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int SDL_UpdateWindowSurface(SDL_Window* window) {
    static auto real = next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    int result = real != nullptr ? real(window) : -1;
    _exit(result == 0 ? 0 : 3);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto real = next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    if (real != nullptr) {
        real(renderer);
    }
    _exit(0);
}
}
