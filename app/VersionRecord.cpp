/*
 * Turns the text of the version resource into a record in one pass over its lines. A heading picks
 * the section that the following Key=Value lines are appended to, and a line that fits neither
 * form raises an exception. Both sections must have received an entry, otherwise the record counts
 * as damaged too.
 */
#include "app/VersionRecord.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Resources.h"
#include "platform/core/TextLines.h"

namespace {
constexpr const char* kFixedSection = "[FixedFileInfo]";
constexpr const char* kStringSection = "[StringFileInfo ";

[[noreturn]] void Damaged(const std::string& line) {
    throw Exception("Der Versionsdatensatz ist beschädigt (" + line + ")");
}
}  // namespace

std::string TVersionRecord::StringValue(const std::string& key) const {
    // A linear search in record order, so the first of two equal keys wins.
    for (const auto& [k, v] : Strings)
        if (k == key) return v;
    return {};
}

TVersionRecord ParseVersionRecord(std::span<const std::uint8_t> bytes) {
    TVersionRecord record;
    TVersionRecord::TEntries* section = nullptr;
    const std::string text(bytes.begin(), bytes.end());
    for (const std::string& line : TextLines(text)) {
        if (line.empty()) continue;
        if (line == kFixedSection) {
            section = &record.Fixed;
        } else if (line.starts_with(kStringSection) && line.back() == ']') {
            // "[StringFileInfo 040704E4]" has 25 characters and the prefix 16, so 25 - 16 - 1 = 8
            // remain: "040704E4".
            record.Translation =
                line.substr(std::string(kStringSection).size(), line.size() - std::string(kStringSection).size() - 1);
            section = &record.Strings;
        } else if (const auto equals = line.find('='); section != nullptr && equals != std::string::npos) {
            // Split at the first '=', so a value may contain further ones.
            section->emplace_back(line.substr(0, equals), line.substr(equals + 1));
        } else {
            Damaged(line);
        }
    }
    if (record.Fixed.empty() || record.Strings.empty()) Damaged("leer");
    return record;
}

TVersionRecord ProgramVersionRecord() {
    return ParseVersionRecord(FindResource("1", "VERSION"));
}
