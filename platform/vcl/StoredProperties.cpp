/*
 * Saves and restores an object's declared properties by running its DefineProperties against two
 * different filers. The writer emits each property at once as name, count and bytes; the collector
 * only notes the reader callbacks, which ReadStoredProperties then matches by name with the
 * entries in the stream. A zero length byte ends the list.
 */
#include "platform/vcl/StoredProperties.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Exceptions.h"
#include "platform/core/LittleEndian.h"

namespace {

class TPropertyWriter final : public TFiler {
public:
    explicit TPropertyWriter(TStream& stream) : stream_(stream) {}

    void DefineBinaryProperty(const std::string& name, TStreamProc, TStreamProc writeData, bool hasData) override {
        if (!hasData || !writeData) return;
        // The count comes first, so the data is written aside and measured.
        TMemoryStream data;
        // Running the callback into memory first also means that if it throws, no half entry
        // reaches the stream.
        writeData(data);
        const auto length = static_cast<std::uint8_t>(name.size());
        stream_.WriteBuffer(&length, 1);
        stream_.WriteBuffer(name.data(), length);
        std::uint8_t count[4];
        StoreU32(count, static_cast<std::uint32_t>(data.Size()));
        stream_.WriteBuffer(count, 4);
        stream_.WriteBuffer(data.Memory(), data.Size());
    }

private:
    TStream& stream_;
};

class TPropertyCollector final : public TFiler {
public:
    // The hasData flag is ignored, since an object that is empty now must still accept stored
    // data.
    void DefineBinaryProperty(const std::string& name, TStreamProc readData, TStreamProc, bool) override {
        readers[name] = std::move(readData);
    }
    std::map<std::string, TStreamProc> readers;
};

}  // namespace

void WriteStoredProperties(TPersistent& object, TStream& stream) {
    TPropertyWriter writer(stream);
    object.DefineProperties(writer);
    const std::uint8_t end = 0;
    stream.WriteBuffer(&end, 1);
}

// Each reader runs as soon as its entry is read, so an error in a later entry leaves the earlier
// properties already applied.
void ReadStoredProperties(TPersistent& object, TStream& stream) {
    TPropertyCollector declared;
    object.DefineProperties(declared);
    while (true) {
        std::uint8_t length = 0;
        stream.ReadBuffer(&length, 1);
        if (length == 0) return;
        std::string name(length, '\0');
        stream.ReadBuffer(name.data(), length);
        std::uint8_t countBytes[4];
        stream.ReadBuffer(countBytes, 4);
        const std::uint32_t count = LoadU32(countBytes);
        // Checked before the buffer is allocated, so a damaged count cannot request more memory
        // than the stream has bytes left.
        if (count > stream.Size() - stream.Position()) throw EReadError();
        std::vector<std::uint8_t> data(count);
        stream.ReadBuffer(data.data(), count);
        const auto reader = declared.readers.find(name);
        if (reader == declared.readers.end() || !reader->second) throw EPropertyError(name);
        // The reader sees exactly its own bytes, so a picture that reads to the end
        // of its stream cannot run into the next entry.
        TReadOnlyMemoryStream entry(data.data(), static_cast<std::int64_t>(data.size()));
        reader->second(entry);
    }
}
