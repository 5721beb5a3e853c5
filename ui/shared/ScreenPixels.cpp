/*
 * Converts rows of stored colours to the screen's format, four pixels at a time where SSE2 is
 * available and one by one otherwise, with equal results.
 */
#include "ui/shared/ScreenPixels.h"

#include "platform/core/Simd.h"

void ToScreenPixels(const std::uint32_t* from, std::uint32_t* to, int count) {
    int x = 0;
#if WINTRELOR_SSE2
    // Four pixels at a time: red and blue trade places, alpha is set.
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i low = _mm_set1_epi32(0x000000FF);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 4 <= count; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x));
        const __m128i red = _mm_slli_epi32(_mm_and_si128(v, low), 16);
        const __m128i blue = _mm_and_si128(_mm_srli_epi32(v, 16), low);
        const __m128i out = _mm_or_si128(_mm_or_si128(alpha, _mm_and_si128(v, green)), _mm_or_si128(red, blue));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), out);
    }
#endif
    // Finishes the up to three pixels left over, or the whole row without SSE2; a count of 7
    // leaves three.
    for (; x < count; ++x) to[x] = ScreenPixel(from[x]);
}
