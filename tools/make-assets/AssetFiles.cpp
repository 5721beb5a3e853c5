/*
 * Saves a byte vector under a folder named by asset type, creating missing folders and replacing
 * an existing file, and appends text to such vectors.
 */
#include "tools/make-assets/AssetFiles.h"

#include <fstream>
#include <stdexcept>

void WriteAssetFile(const std::filesystem::path& assetsDir, const std::string& type, const std::string& fileName,
                    const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path dir = assetsDir / type;
    std::filesystem::create_directories(dir);
    std::ofstream file(dir / fileName, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed, so this test reports it too.
    if (!file) throw std::runtime_error("cannot write " + (dir / fileName).string());
}

void PutText(std::vector<std::uint8_t>& out, const char* text) {
    for (; *text != 0; ++text) out.push_back(static_cast<std::uint8_t>(*text));
}
