/*
 * Keeps one program-wide hook table: notices read it unchecked, while requests first make sure
 * DrawPicture is set.
 */
#include "gif/RenderHooks.h"

#include "codec/GIFError.h"

namespace {
TGIFRenderHooks installed;
}

const TGIFRenderHooks& GIFRenderHooks() {
    return installed;
}

const TGIFRenderHooks& RequireGIFRenderer() {
    if (installed.DrawPicture == nullptr) RaiseGIFError("GIF renderer not set up");
    return installed;
}

void InstallGIFRenderHooks(const TGIFRenderHooks& hooks) {
    installed = hooks;
}
