// Another build of the LZW decoder under other names, for before/after ratios in
// one process: WINTRELOR_LZW_BASELINE names a folder holding codec/LZWDecoder.h and
// codec/LZWDecoder.cpp (e.g. copied from an older commit).
#define TLZWDecoder BaselineTLZWDecoder
#define DecodeLZWImage BaselineDecodeLZWImage
#include "codec/LZWDecoder.cpp"
