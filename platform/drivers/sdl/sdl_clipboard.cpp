// The desktop's clipboard and primary selection through SDL. On X, SDL
// owns the selection once text is set and answers other programs' requests
// while the platform pumps its events; reading another program's text waits
// for it (SDL gives up after a second), so it is asked only on a paste.
#include <string>

#include "drivers/sdl/sdl_host.h"

namespace platform::sdl {

void SdlDriver::set_clipboard_text(std::string_view utf8) {
    if (video_ready_ && !gone()) SDL_SetClipboardText(std::string(utf8).c_str());
}

std::string SdlDriver::clipboard_text() {
    if (!video_ready_ || gone()) return {};
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void SdlDriver::set_primary_selection(std::string_view utf8) {
    if (video_ready_ && !gone()) SDL_SetPrimarySelectionText(std::string(utf8).c_str());
}

}  // namespace platform::sdl
