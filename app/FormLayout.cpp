/*
 * Packs the window's pictures into one run of bytes and unpacks them again. ReadFormLayout moves a
 * TLayoutReader from front to back, so the order of its calls is the format, and WriteFormLayout
 * must put the same parts in the same order. A part that runs past the end, bytes left over or a
 * wrong opening mark ends in EFormLayoutError.
 */
#include "app/FormLayout.h"

#include <algorithm>
#include <cstring>

#include "platform/core/LittleEndian.h"

namespace {
constexpr char Magic[4] = {'W', 'L', 'F', '1'};

class TLayoutReader {
public:
    explicit TLayoutReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::span<const std::uint8_t> Take(std::size_t count, const char* part) {
        // position_ never exceeds the size, so this subtraction cannot wrap; position_ + count
        // could, with a huge stored count where size_t has 32 bits.
        if (count > bytes_.size() - position_) throw EFormLayoutError(part);
        const auto piece = bytes_.subspan(position_, count);
        position_ += count;
        return piece;
    }
    std::uint32_t TakeCount(const char* part) { return LoadU32(Take(4, part).data()); }
    // Returns a copy, so the layout stays valid after the input bytes are gone; Take itself gives
    // only a view into them.
    std::vector<std::uint8_t> TakeBlock(const char* part) {
        const auto piece = Take(TakeCount(part), part);
        return {piece.begin(), piece.end()};
    }
    bool AtEnd() const { return position_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

// The size test comes first, so an empty or short block answers false and std::equal does not read
// past its end.
bool StartsWith(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

void PutCount(std::vector<std::uint8_t>& out, std::size_t count) {
    // Lowest byte first, as the reader expects it: 300 becomes 44, 1, 0, 0.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(count >> shift));
}
}  // namespace

EFormLayoutError::EFormLayoutError(const std::string& part)
    : Exception("Das Fensterlayout ist beschädigt (" + part + ")") {}

TFormLayout ReadFormLayout(std::span<const std::uint8_t> bytes) {
    TLayoutReader reader(bytes);
    const auto magic = reader.Take(sizeof Magic, "Kennung");
    if (std::memcmp(magic.data(), Magic, sizeof Magic) != 0) throw EFormLayoutError("Kennung");

    TFormLayout layout;
    const auto nameLength = reader.Take(1, "Bildklasse")[0];
    const auto name = reader.Take(nameLength, "Bildklasse");
    layout.BackgroundClass.assign(name.begin(), name.end());
    layout.Background = reader.TakeBlock("Hintergrundbild");
    layout.Icon = reader.TakeBlock("Symbol");
    layout.Glyph = reader.TakeBlock("Menübild");
    if (!reader.AtEnd()) throw EFormLayoutError("Daten nach dem Ende");

    // The kinds are checked here so that a mix-up shows as a layout fault, not later
    // as a puzzling picture error.
    if (!StartsWith(layout.Icon, {0, 0, 1, 0})) throw EFormLayoutError("Symbol");
    if (!StartsWith(layout.Glyph, {'B', 'M'})) throw EFormLayoutError("Menübild");
    return layout;
}

std::vector<std::uint8_t> WriteFormLayout(const TFormLayout& layout) {
    std::vector<std::uint8_t> out(std::begin(Magic), std::end(Magic));
    out.push_back(static_cast<std::uint8_t>(layout.BackgroundClass.size()));
    out.insert(out.end(), layout.BackgroundClass.begin(), layout.BackgroundClass.end());
    for (const auto* block : {&layout.Background, &layout.Icon, &layout.Glyph}) {
        PutCount(out, block->size());
        out.insert(out.end(), block->begin(), block->end());
    }
    return out;
}
