// The one translation unit that holds Wuffs' implementation (GIF only).
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#define WUFFS_CONFIG__MODULE__LZW
#include WUFFS_SOURCE

#include "WuffsCompose.h"

#include <stdlib.h>
#include <string.h>

// Zeroes a rectangle, which makes it transparent in BGRA. The max edges are excluded: x from 2 to
// 5 clears 12 bytes, starting 8 bytes into each row.
static void ClearRect(uint8_t* pixels, uint32_t stride, wuffs_base__rect_ie_u32 r) {
    for (uint32_t y = r.min_incl_y; y < r.max_excl_y; ++y)
        memset(pixels + (size_t)y * stride + (size_t)r.min_incl_x * 4, 0, (size_t)(r.max_excl_x - r.min_incl_x) * 4);
}

// Both buffers share one layout, so a single offset serves for each. They must not overlap, as
// memcpy requires.
static void CopyRect(uint8_t* to, const uint8_t* from, uint32_t stride, wuffs_base__rect_ie_u32 r) {
    for (uint32_t y = r.min_incl_y; y < r.max_excl_y; ++y) {
        const size_t at = (size_t)y * stride + (size_t)r.min_incl_x * 4;
        memcpy(to + at, from + at, (size_t)(r.max_excl_x - r.min_incl_x) * 4);
    }
}

// Answers the number of frames decoded, or -1 if the set-up fails, in which case *canvas is NULL
// and the width and height are left unwritten. Otherwise the caller owns *canvas and releases it
// with free.
int WuffsComposeAll(const uint8_t* data, size_t size, uint8_t** canvas, uint32_t* width, uint32_t* height) {
    *canvas = NULL;
    wuffs_gif__decoder* decoder = (wuffs_gif__decoder*)malloc(sizeof__wuffs_gif__decoder());
    if (!decoder) return -1;
    int frames = -1;
    // All three start as NULL so that the clean-up at done can run from any failure.
    uint8_t* pixels = NULL;
    uint8_t* previous = NULL;
    uint8_t* work = NULL;
    if (wuffs_gif__decoder__initialize(decoder, sizeof__wuffs_gif__decoder(), WUFFS_VERSION,
                                       WUFFS_INITIALIZE__DEFAULT_OPTIONS)
            .repr)
        goto done;
    // The last argument marks the input as complete: the whole file is already in memory.
    wuffs_base__io_buffer source = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
    wuffs_base__image_config config;
    if (wuffs_gif__decoder__decode_image_config(decoder, &config, &source).repr) goto done;
    const uint32_t w = wuffs_base__pixel_config__width(&config.pixcfg);
    const uint32_t h = wuffs_base__pixel_config__height(&config.pixcfg);
    // Four bytes per pixel, which the w * 4 strides below rely on. It must be set before the pixel
    // buffer is built from this configuration.
    wuffs_base__pixel_config__set(&config.pixcfg, WUFFS_BASE__PIXEL_FORMAT__BGRA_NONPREMUL,
                                  WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, w, h);
    const size_t bytes = (size_t)w * h * 4;
    // The canvas starts transparent. Asking for at least one byte means that NULL can only be a
    // failed allocation.
    pixels = (uint8_t*)calloc(bytes ? bytes : 1, 1);
    previous = (uint8_t*)malloc(bytes ? bytes : 1);
    const uint64_t workLength = wuffs_gif__decoder__workbuf_len(decoder).max_incl;
    work = (uint8_t*)malloc(workLength ? workLength : 1);
    if (!pixels || !previous || !work) goto done;
    wuffs_base__pixel_buffer buffer;
    if (wuffs_base__pixel_buffer__set_from_slice(&buffer, &config.pixcfg, wuffs_base__make_slice_u8(pixels, bytes))
            .repr)
        goto done;
    // From here on an error ends the loop but keeps the count so far, no longer -1.
    frames = 0;
    for (;;) {
        wuffs_base__frame_config frame;
        wuffs_base__status status = wuffs_gif__decoder__decode_frame_config(decoder, &frame, &source);
        if (status.repr) break;  // end of data, or damage after the frames so far
        const wuffs_base__rect_ie_u32 bounds = wuffs_base__frame_config__bounds(&frame);
        const uint8_t disposal = wuffs_base__frame_config__disposal(&frame);
        // Saved before decode_frame draws over it; only the frame's rectangle is needed, as only
        // that is put back.
        if (disposal == WUFFS_BASE__ANIMATION_DISPOSAL__RESTORE_PREVIOUS) CopyRect(previous, pixels, w * 4, bounds);
        // SRC replaces what is there, transparent pixels included; SRC_OVER lets the canvas show
        // through them.
        const wuffs_base__pixel_blend blend = wuffs_base__frame_config__overwrite_instead_of_blend(&frame)
                                                  ? WUFFS_BASE__PIXEL_BLEND__SRC
                                                  : WUFFS_BASE__PIXEL_BLEND__SRC_OVER;
        status = wuffs_gif__decoder__decode_frame(decoder, &buffer, &source, blend,
                                                  wuffs_base__make_slice_u8(work, workLength), NULL);
        // A frame that breaks off is not counted, and its disposal is not carried out.
        if (status.repr) break;
        ++frames;
        // What the next frame finds.
        if (disposal == WUFFS_BASE__ANIMATION_DISPOSAL__RESTORE_BACKGROUND)
            ClearRect(pixels, w * 4, bounds);
        else if (disposal == WUFFS_BASE__ANIMATION_DISPOSAL__RESTORE_PREVIOUS)
            CopyRect(pixels, previous, w * 4, bounds);
    }
    *width = w;
    *height = h;
    *canvas = pixels;
    // The canvas now belongs to the caller; clearing the local pointer keeps the free below from
    // releasing it.
    pixels = NULL;
done:
    free(pixels);
    free(previous);
    free(work);
    free(decoder);
    return frames;
}
