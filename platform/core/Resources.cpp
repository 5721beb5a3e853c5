/*
 * Finds embedded resources by name and type, ignoring case, in the active table: the built-in one
 * unless an override is alive. Overrides nest by remembering the pointer they replaced, so they
 * must be destroyed in reverse order of creation.
 */
#include "platform/core/Resources.h"

#include <strings.h>

#include "platform/core/Exceptions.h"

namespace {
const std::vector<TEmbeddedResource>* activeOverride = nullptr;

std::span<const TEmbeddedResource> ActiveTable() {
    if (activeOverride != nullptr) return {activeOverride->data(), activeOverride->size()};
    return EmbeddedResources();
}

// Resource names and types are plain ASCII, so the C locale's comparison is the right one.
bool SameText(const char* a, const std::string& b) {
    return strcasecmp(a, b.c_str()) == 0;
}
}  // namespace

std::span<const std::uint8_t> FindResource(const std::string& name, const std::string& type) {
    // A linear search in which the first match wins over later duplicates.
    for (const TEmbeddedResource& entry : ActiveTable()) {
        if (SameText(entry.Name, name) && SameText(entry.Type, type)) return {entry.Data, entry.Size};
    }
    throw EResNotFound(name);
}

namespace {
TReadOnlyMemoryStream StreamOver(std::span<const std::uint8_t> bytes) {
    return TReadOnlyMemoryStream(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}
}  // namespace

// The lookup runs before the base is built, so an unknown name leaves the constructor as
// EResNotFound.
TResourceStream::TResourceStream(const std::string& name, const std::string& type)
    : TReadOnlyMemoryStream(StreamOver(FindResource(name, type))) {}

TResourceTableOverride::TResourceTableOverride(std::vector<TEmbeddedResource> table)
    : table_(std::move(table)), previous_(activeOverride) {
    // Points at this object's own member, so the override must stay where it is while active.
    activeOverride = &table_;
}

TResourceTableOverride::~TResourceTableOverride() {
    activeOverride = previous_;
}
