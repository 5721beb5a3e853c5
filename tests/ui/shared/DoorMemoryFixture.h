// A configuration folder of each test's own, and the remembered-doors file in it, with
// the outcomes that the desktop's queue would carry served by hand.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "ui/shared/DoorMemoryFile.h"

// Outcomes posted through Post may arrive on another thread, so posted_ is touched only under
// mutex_; the posted steps themselves run on the test's thread, inside Serve.
class DoorMemoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        // The random number keeps concurrent runs apart. create_directory answers false for a
        // folder that already exists, so a clash fails the set-up instead of sharing files.
        home_ = std::filesystem::temp_directory_path() / ("wintrelor-test-" + std::to_string(random()));
        ASSERT_TRUE(std::filesystem::create_directory(home_));
        // Only named here, not created: a test can start without the folder, and Write makes it on
        // demand.
        folder_ = (home_ / "wintrelor").string();
        file_ = (home_ / "wintrelor" / "wintrelor.conf").string();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(home_, ignored);
    }

    // Outcomes wait here as in the desktop's queue until Serve runs them.
    TDoorMemoryFile::TPost Post() {
        // The callable holds this, so the fixture must outlive whatever may still call it.
        return [this](std::function<void()> step) {
            const std::lock_guard lock(mutex_);
            posted_.push_back(std::move(step));
        };
    }
    void Serve() {
        std::vector<std::function<void()>> steps;
        {
            const std::lock_guard lock(mutex_);
            // Taking the steps out first lets them run without the lock. A step that posts again
            // would otherwise lock mutex_ twice; its new step waits for the next Serve.
            steps.swap(posted_);
        }
        for (const auto& step : steps) step();
    }

    // Stores, waits for the write and answers its outcome.
    TMemoryOutcome StoreNow(TDoorMemoryFile& memory, int year, std::vector<int> doors) {
        return Finish(memory, [&] { memory.Store(TRememberedDoors{true, year, std::move(doors)}); });
    }
    TMemoryOutcome ClearNow(TDoorMemoryFile& memory) {
        return Finish(memory, [&] { memory.Clear(); });
    }
    template <class F>
    TMemoryOutcome Finish(TDoorMemoryFile& memory, F ask) {
        TMemoryOutcome last;
        int outcomes = 0;
        // The handler refers to locals of this call, so it is removed again before returning.
        // Flush comes before Serve, because an outcome not yet posted would be missed and the
        // count would be 0.
        memory.OnOutcome = [&](const TMemoryOutcome& outcome) {
            last = outcome;
            ++outcomes;
        };
        ask();
        memory.Flush();
        Serve();
        memory.OnOutcome = nullptr;
        EXPECT_EQ(outcomes, 1);
        return last;
    }
    TRememberedDoors LoadNow(int year) {
        TMemoryOutcome outcome;
        // A fresh object on the same path, so the answer comes from the file and not from what
        // another instance holds.
        const TRememberedDoors doors = TDoorMemoryFile(file_, Post()).Load(year, outcome);
        EXPECT_TRUE(outcome.Ok) << outcome.Failure.Error;
        return doors;
    }
    static void Write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(file) << path;
        file << bytes;
    }
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    static bool Exists(const std::string& path) {
        // symlink_status does not follow links, so a link whose target is gone still counts as
        // existing.
        return std::filesystem::exists(std::filesystem::symlink_status(path));
    }

    std::filesystem::path home_;
    std::string folder_;
    std::string file_;
    std::mutex mutex_;
    std::vector<std::function<void()>> posted_;
};
