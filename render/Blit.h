// Masked, stretched copy between device contexts: what a transparent frame draw
// comes down to.
#pragma once

#include "platform/gdi/Gdi.h"

// Copies the source rectangle, stretched, into the destination rectangle, leaving the
// destination unchanged wherever the mask bit is 1. The mask is a monochrome bitmap of
// the source's size selected into maskDC. Source and mask origins are 0 in every call
// this program makes. Always answers true; the blits' own results are not checked.
bool MaskedStretchBlit(HDC destDC, int destLeft, int destTop, int destWidth, int destHeight, HDC sourceDC,
                       int sourceLeft, int sourceTop, int sourceWidth, int sourceHeight, HDC maskDC, int maskLeft,
                       int maskTop);
