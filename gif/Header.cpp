// The logical screen descriptor and the global colour map.
#include "gif/GIFImage.h"

TGIFHeader::TGIFHeader(TGIFImage* owner) : TGIFItem(owner), GlobalMap(std::make_unique<TGIFGlobalColorMap>(this)) {
    ClearHeader();
}

TGIFHeader::~TGIFHeader() {
    GlobalMap.reset();
}

void TGIFHeader::ClearHeader() {
    GlobalMap->ClearColors();
    ScreenDescriptor = TLogicalScreenDescriptor{};
}

int TGIFHeader::ItemVersion() const {
    return (GlobalMap->IsSortedByUse() || ScreenDescriptor.AspectByte != 0) ? 2 : 1;
}

void TGIFHeader::CopyFrom(const TPersistent* source) {
    if (const auto* header = dynamic_cast<const TGIFHeader*>(source)) {
        if (header == this) return;
        GlobalMap->CopyFrom(header->GlobalMap.get());
        ScreenDescriptor = header->ScreenDescriptor;
    } else if (const auto* map = dynamic_cast<const TGIFColorMap*>(source)) {
        ClearHeader();
        GlobalMap->CopyFrom(map);
    } else {
        TGIFItem::CopyFrom(source);
    }
}

COLORREF TGIFHeader::ScreenBackgroundColor() {
    return GlobalMap->ColorAt(ScreenDescriptor.BackgroundIndex);
}

// Writer's rule: the flags follow the table actually held. Colour resolution is
// taken from the table size, since nothing else in the model records it.
void TGIFHeader::RecomputeScreenFlags() {
    std::uint8_t flags = 0;
    const int bits = GlobalMap->TableBits();
    if (bits > 0) {
        flags = static_cast<std::uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1));
        if (GlobalMap->IsSortedByUse()) flags |= 0x08;
    }
    ScreenDescriptor.ScreenFlags = flags;
}
