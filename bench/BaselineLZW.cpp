// Another build of the LZW decoder under other names, for before/after ratios in
// one process: WINTRELOR_LZW_BASELINE names a folder holding codec/LZWDecoder.h and
// codec/LZWDecoder.cpp (e.g. copied from an older commit), and codec/LZWDecoderInternal.h
// when the baseline has one.
#define TLZWDecoder BaselineTLZWDecoder
#define TLZWTables BaselineTLZWTables
#define TLZWFill BaselineTLZWFill
#define TLZWStop BaselineTLZWStop
#define ELZWCodeSize BaselineELZWCodeSize
#define RefuseUndecodableCodeSize BaselineRefuseUndecodableCodeSize
#define DecodeLZWImage BaselineDecodeLZWImage
#include "codec/LZWDecoder.cpp"

// Whatever the baseline's warnings carry, they are ignored here.
void BaselineDecodeQuietly(TStream& stream, std::uint8_t* pixels, int width, int height, bool interlaced,
                           std::uint8_t fill) {
    const TLZWWarning warn = [](auto&&...) {};
    BaselineDecodeLZWImage(stream, pixels, width, height, interlaced, fill, warn);
}
