// Ordering a colour map by how often its entries are used, and rewriting the
// pixels of the frames that use it to match.
//
// Only entries the map holds are reordered; an index at or past its end stays as it
// is, so a frame that shows such pixels (and a transparent index out there) shows
// them unchanged.
#include <algorithm>
#include <numeric>
#include <vector>

#include "gif/GIFImage.h"

namespace {

void CountFrameUsage(const TGIFSubImage& frame, TGIFUsageCounts& counts) {
    const std::uint8_t* indices = frame.Indices();
    if (indices == nullptr) return;
    for (std::uint32_t i = 0; i < frame.IndexCount(); ++i) ++counts[indices[i]];
}

// The frames of a picture whose effective map is map; a frame taken over from
// another picture uses that picture's global map, not this one's.
std::vector<TGIFSubImage*> FramesUsing(TGIFImage& picture, const TGIFColorMap* map) {
    std::vector<TGIFSubImage*> frames;
    for (int i = 0; i < picture.FrameCount(); ++i) {
        TGIFSubImage* frame = picture.FrameAt(i);
        if (frame->EffectiveMap() == map) frames.push_back(frame);
    }
    return frames;
}

// A painter reads the indices on its own thread: it stops before they are rewritten.
void StopPaintersOf(TGIFImage* picture) {
    if (picture != nullptr && GIFRenderHooks().StopPainters) GIFRenderHooks().StopPainters(*picture);
}

bool IsIdentity(const TGIFColorTranslation& translation) {
    for (int i = 0; i < 256; ++i)
        if (translation[i] != i) return false;
    return true;
}

}  // namespace

void TGIFColorMap::ReorderByUsage() {
    TGIFUsageCounts counts{};
    CountUsage(counts);
    std::vector<int> order(static_cast<std::size_t>(ColorCount));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });

    TGIFColorTranslation translation;
    std::iota(translation.begin(), translation.end(), 0);
    for (int i = 0; i < ColorCount; ++i) translation[order[i]] = static_cast<std::uint8_t>(i);
    if (!IsIdentity(translation)) {
        std::vector<TGIFColor> sorted = Triples;
        for (int i = 0; i < ColorCount; ++i) sorted[i] = Triples[order[i]];
        Triples = std::move(sorted);
        RemapPixels(translation);
        NotifyChanged();
    }
    SortedByUse = true;
}

void TGIFSubImage::RemapIndices(const TGIFColorTranslation& translation) {
    if (IndexBuffer) {
        std::uint8_t* indices = IndexBuffer.get();
        for (std::uint32_t i = 0; i < IndexBufferSize; ++i) indices[i] = translation[indices[i]];
        IndicesChanged();
    }
    for (int i = 0; i < ExtensionItems->EntryCount(); ++i) {
        auto* control = dynamic_cast<TGIFGraphicControlExtension*>(ExtensionItems->ExtensionAt(i));
        if (control == nullptr || !control->HasTransparentColor()) continue;
        const std::uint8_t index = translation[control->TransparentIndex()];
        if (index != control->TransparentIndex()) control->SetTransparentIndex(index);
    }
}

// --- the global map: every frame of the picture that uses it ------------------

void TGIFGlobalColorMap::CountUsage(TGIFUsageCounts& counts) {
    TGIFImage* picture = OwnerHeader != nullptr ? OwnerHeader->OwnerPicture : nullptr;
    if (picture == nullptr) return;
    for (const TGIFSubImage* frame : FramesUsing(*picture, this)) CountFrameUsage(*frame, counts);
}

void TGIFGlobalColorMap::RemapPixels(const TGIFColorTranslation& translation) {
    TGIFImage* picture = OwnerHeader != nullptr ? OwnerHeader->OwnerPicture : nullptr;
    ForgetSortedByUse();
    if (picture == nullptr) return;
    StopPaintersOf(picture);
    for (TGIFSubImage* frame : FramesUsing(*picture, this)) frame->RemapIndices(translation);
    picture->DropPictureBitmap();
}

bool TGIFGlobalColorMap::SortByUsage() {
    TGIFImage* picture = OwnerHeader != nullptr ? OwnerHeader->OwnerPicture : nullptr;
    if (picture == nullptr || picture->FrameCount() == 0) return false;
    ReorderByUsage();
    return true;
}

// --- a local map: its own frame -------------------------------------------------

void TGIFLocalColorMap::CountUsage(TGIFUsageCounts& counts) {
    if (OwnerFrame != nullptr && OwnerFrame->EffectiveMap() == this) CountFrameUsage(*OwnerFrame, counts);
}

void TGIFLocalColorMap::RemapPixels(const TGIFColorTranslation& translation) {
    ForgetSortedByUse();
    if (OwnerFrame == nullptr || OwnerFrame->EffectiveMap() != this) return;
    StopPaintersOf(OwnerFrame->OwnerPicture);
    OwnerFrame->RemapIndices(translation);
    if (OwnerFrame->OwnerPicture != nullptr) OwnerFrame->OwnerPicture->DropPictureBitmap();
}

bool TGIFLocalColorMap::SortByUsage() {
    ReorderByUsage();
    return true;
}
