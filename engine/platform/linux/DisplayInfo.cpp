/*
 * Answers display questions from SDL and from state kept in this file. The DPI comes from a query
 * that was set or, if none was set, from SDL's first display. The usable size starts and stops SDL
 * video around its one question. The orientation is whatever was last set, and landscape right at
 * first.
 */
#include "platform/linux/DisplayInfo.h"

#include <SDL2/SDL.h>

namespace reef {

namespace {

DisplayInfo::DPIQuery s_dpiQuery;
int s_orientation = DisplayInfo::LANDSCAPE_RIGHT;

float desktopDPI()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return 0.0f;
    }
    float horizontal = 0.0f;
    if (SDL_GetDisplayDPI(0, nullptr, &horizontal, nullptr) != 0) {
        return 0.0f;
    }
    return horizontal;
}

}  // namespace

float DisplayInfo::queryDisplayDPI() { return s_dpiQuery ? s_dpiQuery() : desktopDPI(); }

bool DisplayInfo::usableScreenSize(int& width, int& height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return false;
    }
    SDL_Rect bounds;
    const bool ok = SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
    if (ok) {
        width = bounds.w;
        height = bounds.h;
    }
    // SDL counts subsystem starts, so this leaves a video subsystem that was already running up.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

void DisplayInfo::setDPIQuery(const DPIQuery& query) { s_dpiQuery = query; }

int DisplayInfo::getStatusBarOrientation() { return s_orientation; }

void DisplayInfo::setStatusBarOrientation(int orientation) { s_orientation = orientation; }

}  // namespace reef
