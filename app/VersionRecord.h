// The program's version record: resource "1" of type "VERSION", written by the build
// from its one version (project VERSION), the maker's domain and the author.
//
// The record is text, one "Key=Value" a line, in two sections:
//   [FixedFileInfo]               FileVersion, ProductVersion, FileType, FileFlags
//   [StringFileInfo 040704E4]     the string table; 0407 German (Germany), 04E4 code page 1252
// Its values are plain ASCII, the same bytes in UTF-8 and in code page 1252.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

struct TVersionRecord {
    using TEntries = std::vector<std::pair<std::string, std::string>>;
    TEntries Fixed;
    std::string Translation;  // the string table's language and code page, "040704E4"
    TEntries Strings;         // in the record's order

    // The string table's value for key; empty when the key is absent.
    std::string StringValue(const std::string& key) const;
};

// "Der Versionsdatensatz ist beschädigt (%s)", naming the line that could not be read.
TVersionRecord ParseVersionRecord(std::span<const std::uint8_t> bytes);
// The program's own record, through the resource lookup.
TVersionRecord ProgramVersionRecord();
