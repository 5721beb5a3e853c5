// The program's embedded resources: every file assets/<TYPE>/<NAME>.<ext> is
// compiled in at build time; lookup by name and type ignores letter case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Stream.h"

struct TEmbeddedResource {
    const char* Type;
    const char* Name;
    const std::uint8_t* Data;
    std::size_t Size;
};

// The table compiled into the program (generated from assets/).
std::span<const TEmbeddedResource> EmbeddedResources();

// The bytes of a resource as stored. Throws EResNotFound with the name as asked.
std::span<const std::uint8_t> FindResource(const std::string& name, const std::string& type);

// Read-only stream over a resource's bytes, positioned at its start.
class TResourceStream : public TReadOnlyMemoryStream {
public:
    TResourceStream(const std::string& name, const std::string& type);
};

// While alive, lookups see only the given table instead of the compiled-in one
// (tests: a missing or a replaced resource). The table's bytes must outlive it.
class TResourceTableOverride {
public:
    explicit TResourceTableOverride(std::vector<TEmbeddedResource> table);
    ~TResourceTableOverride();
    TResourceTableOverride(const TResourceTableOverride&) = delete;
    TResourceTableOverride& operator=(const TResourceTableOverride&) = delete;

private:
    std::vector<TEmbeddedResource> table_;
    const std::vector<TEmbeddedResource>* previous_;
};
