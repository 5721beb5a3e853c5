// The comparator's side of the compose benchmark: a GIF decoded and every frame
// composed onto a BGRA canvas by Wuffs, as a viewer of it would do.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Decodes every frame of the GIF in data into one canvas of width x height BGRA pixels
// (allocated by the callee into *canvas, freed with free), honouring each frame's
// disposal. Answers the number of frames composed, or -1 when Wuffs refuses the data.
int WuffsComposeAll(const uint8_t* data, size_t size, uint8_t** canvas, uint32_t* width, uint32_t* height);

#ifdef __cplusplus
}
#endif
