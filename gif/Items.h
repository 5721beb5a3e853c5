// The bases of everything read from or written to a GIF stream (items) and of the
// owned lists that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/Leniencies.h"
#include "platform/core/Stream.h"
#include "platform/vcl/Graphics.h"

class TGIFImage;

class TGIFItem : public TPersistent {
public:
    explicit TGIFItem(TGIFImage* owner) : OwnerPicture(owner) {}
    const char* ClassName() const override { return "TGIFItem"; }
    virtual int ItemVersion() const { return 1; }
    virtual void ReportWarning(std::uint8_t severity, const std::string& message);
    void ReportLeniency(TLeniency leniency);
    virtual void SaveToStream(TStream& stream) = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    void SaveToNamedFile(const std::string& fileName);
    void LoadFromNamedFile(const std::string& fileName);

    TGIFImage* const OwnerPicture;
};

// Owns its items. Items may detach themselves when destroyed.
class TGIFList : public TPersistent {
public:
    explicit TGIFList(TGIFImage* owner) : OwnerPicture(owner) {}
    ~TGIFList() override;
    const char* ClassName() const override { return "TGIFList"; }

    int EntryCount() const { return static_cast<int>(Entries.size()); }
    TGIFItem* EntryAt(int index) const;  // EListError when out of range
    int Append(TGIFItem* item);          // takes ownership
    void Detach(TGIFItem* item);         // no-op when absent; does not free
    void DeleteAt(int index);
    void FreeAll();

    virtual void ReportWarning(std::uint8_t severity, const std::string& message);
    void ReportLeniency(TLeniency leniency);
    virtual void SaveToStream(TStream& stream);

    std::vector<TGIFItem*> Entries;
    TGIFImage* const OwnerPicture;
};
