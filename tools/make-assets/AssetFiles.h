// Writing one asset file: assets/<TYPE>/<NAME>.<ext>.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

void WriteAssetFile(const std::filesystem::path& assetsDir, const std::string& type, const std::string& fileName,
                    const std::vector<std::uint8_t>& bytes);

// Text in the file formats the tool writes (their numbers: platform/core/LittleEndian.h).
void PutText(std::vector<std::uint8_t>& out, const char* text);  // without its terminating zero
