// A whole file read into memory, for the tools, tests and benchmarks that take a
// file's bytes at once instead of streaming them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

// Nothing when the file cannot be opened or read.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::filesystem::path& path);
