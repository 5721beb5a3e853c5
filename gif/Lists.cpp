// Items and the owned lists that hold frames and extensions. Items may detach
// themselves while being freed, so removal always tolerates a missing entry.
#include <algorithm>

#include "gif/GIFImage.h"

void TGIFItem::ReportWarning(std::uint8_t severity, const std::string& message) {
    if (OwnerPicture != nullptr) OwnerPicture->ReportWarning(this, severity, message);
}

void TGIFItem::ReportLeniency(TLeniency leniency) {
    if (OwnerPicture != nullptr) OwnerPicture->ReportLeniency(this, leniency);
}

void TGIFItem::SaveToNamedFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::Create);
    SaveToStream(file);
}

void TGIFItem::LoadFromNamedFile(const std::string& fileName) {
    TFileStream file(fileName, TFileMode::OpenRead);
    LoadFromStream(file);
}

TGIFList::~TGIFList() {
    FreeAll();
}

TGIFItem* TGIFList::EntryAt(int index) const {
    if (index < 0 || index >= EntryCount()) throw EListError(index);
    return Entries[static_cast<std::size_t>(index)];
}

int TGIFList::Append(TGIFItem* item) {
    Entries.push_back(item);
    return EntryCount() - 1;
}

void TGIFList::Detach(TGIFItem* item) {
    // From the back: an item freed on its own is most often the one added last.
    auto it = std::find(Entries.rbegin(), Entries.rend(), item);
    if (it != Entries.rend()) Entries.erase(std::next(it).base());
}

void TGIFList::DeleteAt(int index) {
    TGIFItem* item = EntryAt(index);
    Entries.erase(Entries.begin() + index);
    delete item;
}

void TGIFList::FreeAll() {
    // The items leave the list before any is freed, first to last: each one's detach
    // then finds an empty list, so freeing n items costs n steps, not n squared.
    while (!Entries.empty()) {
        std::vector<TGIFItem*> items;
        items.swap(Entries);
        for (TGIFItem* item : items) delete item;
    }
}

void TGIFList::ReportWarning(std::uint8_t severity, const std::string& message) {
    if (OwnerPicture != nullptr) OwnerPicture->ReportWarning(this, severity, message);
}

void TGIFList::ReportLeniency(TLeniency leniency) {
    if (OwnerPicture != nullptr) OwnerPicture->ReportLeniency(this, leniency);
}

void TGIFList::SaveToStream(TStream& stream) {
    for (TGIFItem* item : Entries) item->SaveToStream(stream);
}

TGIFSubImage* TGIFImageList::FrameAt(int index) const {
    return static_cast<TGIFSubImage*>(EntryAt(index));
}

TGIFExtension* TGIFExtensionList::ExtensionAt(int index) const {
    return static_cast<TGIFExtension*>(EntryAt(index));
}
