// Whether the SSE2 kernels are compiled: where the processor has SSE2 and the build leaves
// them on. WINTRELOR_SIMD=OFF (CMake) defines WINTRELOR_NO_SIMD, so that the scalar form
// beside each kernel is built and tested on this machine too.
#pragma once

#if defined(__SSE2__) && !defined(WINTRELOR_NO_SIMD)
#define WINTRELOR_SSE2 1
#include <emmintrin.h>
#else
#define WINTRELOR_SSE2 0
#endif
