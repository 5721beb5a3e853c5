// Every test of every GoogleTest executable ends: a test that runs longer than the limit
// (the build's, or WINTRELOR_TEST_TIME_LIMIT seconds) is named and the executable exits
// with a failure, so a loop for ever is reported by name instead of stalling the run.
// CTest's own TIMEOUT is the second net.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The build says how long a test may take (tests/CMakeLists.txt).
#ifndef WINTRELOR_TEST_TIME_LIMIT_S
#define WINTRELOR_TEST_TIME_LIMIT_S 10
#endif

namespace {

class TimeLimit final : public testing::EmptyTestEventListener {
public:
    TimeLimit() {
        if (const char* text = std::getenv("WINTRELOR_TEST_TIME_LIMIT")) {
            const int seconds = std::atoi(text);
            if (seconds > 0) limit_ = std::chrono::seconds(seconds);
        }
    }

    void OnTestProgramStart(const testing::UnitTest&) override {
        watcher_ = std::thread([this] { Watch(); });
    }

    void OnTestStart(const testing::TestInfo& test) override {
        std::lock_guard<std::mutex> lock(mutex_);
        name_ = std::string(test.test_suite_name()) + "." + test.name();
        deadline_ = std::chrono::steady_clock::now() + limit_;
        changed_.notify_one();
    }

    void OnTestEnd(const testing::TestInfo&) override {
        std::lock_guard<std::mutex> lock(mutex_);
        deadline_.reset();
        changed_.notify_one();
    }

    void OnTestProgramEnd(const testing::UnitTest&) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
            changed_.notify_one();
        }
        if (watcher_.joinable()) watcher_.join();
    }

private:
    void Watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done_) {
            if (!deadline_) {
                changed_.wait(lock);
            } else if (changed_.wait_until(lock, *deadline_) == std::cv_status::timeout && deadline_ &&
                       std::chrono::steady_clock::now() >= *deadline_) {
                std::fprintf(stderr, "\n[ TIME LIMIT ] %s ran longer than %lld s\n", name_.c_str(),
                             static_cast<long long>(limit_.count()));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    std::chrono::seconds limit_{WINTRELOR_TEST_TIME_LIMIT_S};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::string name_;
    bool done_ = false;
    std::thread watcher_;
};

// Registered before main runs; GoogleTest owns the listener from here on.
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new TimeLimit);
    return true;
}();

}  // namespace
