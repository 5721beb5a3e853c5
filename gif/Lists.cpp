// Items and the owned lists that hold frames and extensions. Items may detach
// themselves while being freed, so removal always tolerates a missing entry.
#include <algorithm>

#include "gif/GIFImage.h"

void TGIFItem::ReportWarning(std::uint8_t severity, const std::string& message) {
    if (OwnerPicture != nullptr) OwnerPicture->ReportWarning(this, severity, message);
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
    auto it = std::find(Entries.begin(), Entries.end(), item);
    if (it != Entries.end()) Entries.erase(it);
}

void TGIFList::DeleteAt(int index) {
    TGIFItem* item = EntryAt(index);
    Entries.erase(Entries.begin() + index);
    delete item;
}

void TGIFList::FreeAll() {
    while (!Entries.empty()) DeleteAt(0);
}

void TGIFList::ReportWarning(std::uint8_t severity, const std::string& message) {
    if (OwnerPicture != nullptr) OwnerPicture->ReportWarning(this, severity, message);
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
