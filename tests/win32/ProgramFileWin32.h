// What Windows itself reads from wintrelor.exe, asked the way Explorer asks it.
#pragma once

#include <map>
#include <string>
#include <vector>

// The .exe beside the running test program.
std::string ProgramBesideThisOne(const std::string& name);

struct TNativeVersion {
    bool Found = false;
    std::string FileVersion;     // from the fixed part, "a.b.c.d"
    std::string ProductVersion;  // likewise
    unsigned long FileType = 0;
    std::string Translation;                     // the first translation, "040704E4"
    std::map<std::string, std::string> Strings;  // of that translation, for the keys asked
};
TNativeVersion ReadNativeVersion(const std::string& file, const std::vector<std::string>& keys);

// The sides of the icon group's images that Windows makes an icon of, in the group's
// order (256 for the largest, which the group writes as 0).
std::vector<int> IconSidesOf(const std::string& file, const std::string& group);
// The application manifest the loader reads (resource 1 of type RT_MANIFEST), or nothing.
std::string ManifestOf(const std::string& file);
