// Every input that ever made the fuzzer fail, replayed through the same harness in
// the normal build (with the sanitizers when the build has them), and the seeds too.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "FuzzHarness.h"
#include "platform/core/FileBytes.h"

namespace {

std::vector<std::filesystem::path> FilesIn(const char* dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void Replay(const std::filesystem::path& file) {
    SCOPED_TRACE(file.string());
    const auto bytes = ReadFileBytes(file);
    ASSERT_TRUE(bytes) << "cannot read " << file;
    EXPECT_NO_THROW(RunGifHarness(bytes->data(), bytes->size()));
}

}  // namespace

TEST(FuzzRegression, EveryKeptInputRunsThrough) {
    const auto files = FilesIn(FUZZ_REGRESSIONS_DIR);
    ASSERT_FALSE(files.empty());
    for (const auto& file : files) Replay(file);
}

TEST(FuzzRegression, EverySeedRunsThrough) {
    for (const auto& file : FilesIn(FUZZ_SEEDS_DIR)) Replay(file);
}
