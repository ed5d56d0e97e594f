// The SDL backend's message boxes: a text with OK, or a question with Yes and No.

#include <cstdio>

#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/sdl_platform.h"

namespace qm {

using namespace sdl;

// ---- Message boxes --------------------------------------------------------------------------

// The boxes in the window's own colours: grey face, black text, a dark frame.
const SDL_MessageBoxColorScheme kBoxColours = {{
    {212, 208, 200}, // background
    {0, 0, 0},       // text
    {64, 64, 64},    // button border
    {212, 208, 200}, // button background
    {255, 255, 255}, // button selected
}};

int SdlPlatform::showBox(const char* text, const char* caption, bool yesNo) {
    std::string body = toUtf8(text != nullptr ? text : "", -1);
    std::string head = toUtf8(caption != nullptr ? caption : "Error", -1);
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1,
         "OK"},
    };
    const SDL_MessageBoxButtonData yesAndNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = nullptr; // no owner window
    data.title = head.c_str();
    data.message = body.c_str();
    data.numbuttons = yesNo ? 2 : 1;
    data.buttons = yesNo ? yesAndNo : ok;
    data.colorScheme = &kBoxColours;
    int answer = -1;
    if (!options_.messageBoxes || displayLost_ || SDL_ShowMessageBox(&data, &answer) != 0) {
        // No box can be shown here: the text goes to standard error; an OK box counts as
        // read, a question as answered No.
        std::fprintf(stderr, "%s: %s%s\n", head.c_str(), body.c_str(), yesNo ? " [No]" : "");
        return -1;
    }
    // What the reader did to the main window while the box was up is dropped.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    damage_.addAll(); // the box lay over the window
    dirty_ = true;
    return answer;
}

void SdlPlatform::messageBox(const char* text, const char* caption) {
    showBox(text, caption, false);
}

bool SdlPlatform::confirm(const char* text, const char* caption) {
    return showBox(text, caption, true) == 1;
}

} // namespace qm
