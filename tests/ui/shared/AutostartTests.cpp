// The login entry turned on and off where this system keeps it: a file of a test folder,
// or a registry value under a test key of the current user.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/os/LoginEntry.h"
#include "ui/shared/Autostart.h"

namespace {

std::string TestPlace(const std::string& unique) {
#ifdef _WIN32
    return "HKEY_CURRENT_USER\\Software\\Wintrelor tests\\Run\\Wintrelor-" + unique;
#else
    return (std::filesystem::temp_directory_path() / ("wintrelor-test-" + unique) / "autostart" / "wintrelor.desktop")
        .string();
#endif
}

TEST(LoginAutostartTest, TurnsOnAndOffAndOffAgain) {
    std::random_device random;
    const std::string place = TestPlace(std::to_string(random()));
    TLoginAutostart autostart(place, "/opt/my apps/wintrelor");
    EXPECT_FALSE(autostart.IsOn());
    TStorageFailure failure;
    ASSERT_TRUE(autostart.SetOn(true, failure)) << failure.Error;
    EXPECT_TRUE(autostart.IsOn());
    ASSERT_TRUE(autostart.SetOn(false, failure)) << failure.Error;
    EXPECT_FALSE(autostart.IsOn());
    EXPECT_TRUE(autostart.SetOn(false, failure)) << "already off";
#ifndef _WIN32
    std::filesystem::remove_all(std::filesystem::path(place).parent_path().parent_path());
#endif
}

TEST(LoginAutostartTest, ThisSystemsPlaceIsTheUsersOwn) {
#ifdef _WIN32
    EXPECT_EQ(LoginEntryPlace(), "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\\Wintrelor");
#else
    EXPECT_EQ(std::filesystem::path(LoginEntryPlace()).filename(), "wintrelor.desktop");
    EXPECT_EQ(std::filesystem::path(LoginEntryPlace()).parent_path().filename(), "autostart");
#endif
    EXPECT_EQ(TLoginAutostart().Place(), LoginEntryPlace());
}

}  // namespace
