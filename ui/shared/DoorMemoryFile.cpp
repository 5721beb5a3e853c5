#include "ui/shared/DoorMemoryFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/TextLines.h"
#include "platform/os/Files.h"

namespace {

// A year's doors, the most recently written year first.
struct TYearDoors {
    int Year = 0;
    std::vector<int> Doors;
};

struct TSettings {
    bool Enabled = false;
    std::vector<TYearDoors> Years;
};

// Years beyond these (the least recently written) are dropped: previews of far years
// must not make the file grow without end.
constexpr std::size_t kMaxYears = 10;

// Measurements (calendar_bench.py): how long a store holds up the caller and the writer.
bool ReportTimes() {
    static const bool report = [] {
        const char* value = std::getenv("WINTRELOR_REPORT_STORE");
        return value != nullptr && std::strtol(value, nullptr, 0) == 1;
    }();
    return report;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "3,14,24", quoted or spaced as a hand or an older version may have written it; only
// door numbers count.
std::vector<int> ParseDoors(std::string value) {
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    std::vector<int> doors;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(',', start);
        if (end == std::string::npos) end = value.size();
        const std::string number = Trim(value.substr(start, end - start));
        char* rest = nullptr;
        const long door = number.empty() ? 0 : std::strtol(number.c_str(), &rest, 10);
        if (!number.empty() && *rest == '\0' && door >= 1 && door <= 24) doors.push_back(static_cast<int>(door));
        start = end + 1;
    }
    std::sort(doors.begin(), doors.end());
    doors.erase(std::unique(doors.begin(), doors.end()), doors.end());
    return doors;
}

std::optional<int> ParseYear(const std::string& text) {
    char* rest = nullptr;
    const long year = text.empty() ? 0 : std::strtol(text.c_str(), &rest, 10);
    if (text.empty() || *rest != '\0' || year < 1 || year > 9999) return std::nullopt;
    return static_cast<int>(year);
}

void AddYear(TSettings& settings, int year, std::vector<int> doors) {
    for (const TYearDoors& known : settings.Years) {
        if (known.Year == year) return;  // the first line of a year counts
    }
    settings.Years.push_back(TYearDoors{year, std::move(doors)});
}

// Our settings: an INI file. Today's form keeps one line per year in [OpenedDoors];
// earlier versions kept one year in [General] (Year, OpenedDoors), which still loads.
// Anything that is not lines of INI (binary data, control characters) is not ours.
bool Parse(const std::string& text, TSettings& settings) {
    std::string section;
    std::optional<int> oldYear;
    std::string oldDoors;
    for (std::string line : TextLines(text)) {
        for (const char c : line) {
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return false;
        }
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            if (line.back() != ']') return false;
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string::npos) return false;
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (section == "General" && key == "RememberOpenedDoors") {
            settings.Enabled = value == "true" || value == "1";
        } else if (section == "General" && key == "Year") {
            oldYear = ParseYear(value);
        } else if (section == "General" && key == "OpenedDoors") {
            oldDoors = value;
        } else if (section == "OpenedDoors") {
            if (const auto year = ParseYear(key)) AddYear(settings, *year, ParseDoors(value));
        }
    }
    if (oldYear) AddYear(settings, *oldYear, ParseDoors(oldDoors));
    return true;
}

std::string Serialize(const TSettings& settings) {
    std::string text = "[General]\nRememberOpenedDoors=";
    text += settings.Enabled ? "true\n" : "false\n";
    if (settings.Years.empty()) return text;
    text += "\n[OpenedDoors]\n";
    for (const TYearDoors& year : settings.Years) {
        text += std::to_string(year.Year) + "=";
        for (std::size_t i = 0; i < year.Doors.size(); ++i) {
            text += (i ? "," : "") + std::to_string(year.Doors[i]);
        }
        text += "\n";
    }
    return text;
}

enum class TRead { Ok, Missing, NotOurs, TooLarge, Failed };

// Reads the settings file; Failed leaves errno set.
TRead ReadSettings(const std::string& file, TSettings& settings) {
    std::string text;
    switch (ReadSmallFile(file, kMaxSettingsFileSize, text)) {
        case TReadResult::Ok:
            return Parse(text, settings) ? TRead::Ok : TRead::NotOurs;
        case TReadResult::Missing:
            return TRead::Missing;
        case TReadResult::NotRegular:
            return TRead::NotOurs;
        case TReadResult::TooLarge:
            return TRead::TooLarge;
        case TReadResult::Failed:
            break;
    }
    return TRead::Failed;
}

// Moves a file that is not ours out of the way, under a name that says so, never over
// an earlier one.
bool SetAside(const std::string& file, TRead why, TMemoryOutcome& outcome) {
    for (int n = 1; n <= 99; ++n) {
        const std::string aside = file + ".set-aside" + (n == 1 ? "" : "-" + std::to_string(n));
        if (PathExists(aside)) continue;
        if (!RenameFile(file, aside)) return false;
        outcome.SetAsideFrom = file;
        outcome.SetAsideTo = aside;
        outcome.SetAsideTooLarge = why == TRead::TooLarge;
        return true;
    }
    errno = EEXIST;
    return false;
}

TMemoryOutcome Failed(TMemoryOutcome outcome, const std::string& file) {
    outcome.Ok = false;
    outcome.Failure = TStorageFailure{file, errno};
    return outcome;
}

// Doors only ever open: this year's are those stored (by us or a calendar beside us)
// and ours.
void Merge(TSettings& settings, const TRememberedDoors& doors) {
    std::vector<int> merged = doors.Doors;
    for (auto it = settings.Years.begin(); it != settings.Years.end(); ++it) {
        if (it->Year != doors.Year) continue;
        merged.insert(merged.end(), it->Doors.begin(), it->Doors.end());
        settings.Years.erase(it);
        break;
    }
    std::sort(merged.begin(), merged.end());
    merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    settings.Enabled = true;
    settings.Years.insert(settings.Years.begin(), TYearDoors{doors.Year, std::move(merged)});
    if (settings.Years.size() > kMaxYears) settings.Years.resize(kMaxYears);
}

TMemoryOutcome RunStore(const std::string& file, const TRememberedDoors& doors) {
    TMemoryOutcome outcome = OutcomeOf(TMemoryTask::Store);
    const std::string folder = FolderOf(file);
    if (!MakeFolder(folder)) return Failed(outcome, file);
    const TFolderLock lock(folder);
    if (!lock) return Failed(outcome, file);
    TSettings settings;
    const TRead read = ReadSettings(file, settings);
    if (read == TRead::Failed) return Failed(outcome, file);  // never overwrite what we cannot read
    if ((read == TRead::NotOurs || read == TRead::TooLarge) && !SetAside(file, read, outcome)) {
        return Failed(outcome, file);
    }
    Merge(settings, doors);
    if (!ReplaceFileContent(file, Serialize(settings))) return Failed(outcome, file);
    return outcome;
}

TMemoryOutcome RunClear(const std::string& file) {
    TMemoryOutcome outcome = OutcomeOf(TMemoryTask::Clear);
    const std::string folder = FolderOf(file);
    const TFolderLock lock(folder);
    if (!lock) {
        // No folder, or a path through a file: nothing of ours is stored there.
        return errno == ENOENT || errno == ENOTDIR ? outcome : Failed(outcome, file);
    }
    RemoveFile(file + ".new");
    if (!RemoveFile(file)) {
        // A folder in the file's place holds nothing of ours.
        if (errno == EISDIR) return outcome;
        // Where the folder forbids removing, remembering off in the file does as well,
        // written as safely as any store (which there fails, and the file stays).
        const int why = errno;
        if (ReplaceFileContent(file, Serialize(TSettings{}))) return outcome;
        if (errno != kNoSafeReplace) errno = why;
        return Failed(outcome, file);
    }
    // Fails, as it should, while anything else is in the folder.
    RemoveEmptyFolder(folder);
    return outcome;
}

struct TJob {
    TMemoryTask Task = TMemoryTask::Store;
    TRememberedDoors Doors;
};

}  // namespace

struct TDoorMemoryFile::TShared {
    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::optional<TJob> Pending;
    bool Busy = false;
    bool Stopping = false;
    // Read and written on the window's thread only: where outcomes go.
    TDoorMemoryFile* Owner = nullptr;
};

namespace {

void Deliver(const TDoorMemoryFile::TPost& post, const std::weak_ptr<TDoorMemoryFile::TShared>& shared,
             TMemoryOutcome outcome) {
    if (!post) return;
    post([shared, outcome = std::move(outcome)] {
        const auto alive = shared.lock();
        TDoorMemoryFile* owner = alive ? alive->Owner : nullptr;
        if (owner != nullptr && owner->OnOutcome) owner->OnOutcome(outcome);
    });
}

void Write(const std::shared_ptr<TDoorMemoryFile::TShared>& shared, const std::string& file,
           const TDoorMemoryFile::TPost& post) {
    std::unique_lock lock(shared->Mutex);
    for (;;) {
        shared->Wake.wait(lock, [&] { return shared->Pending || shared->Stopping; });
        if (!shared->Pending) break;
        const TJob job = std::move(*shared->Pending);
        shared->Pending.reset();
        shared->Busy = true;
        lock.unlock();
        const auto start = std::chrono::steady_clock::now();
        TMemoryOutcome outcome = job.Task == TMemoryTask::Store ? RunStore(file, job.Doors) : RunClear(file);
        if (ReportTimes()) std::fprintf(stderr, "wintrelor: store written in %.3f ms\n", MillisecondsSince(start));
        Deliver(post, shared, std::move(outcome));
        lock.lock();
        shared->Busy = false;
        shared->Idle.notify_all();
    }
}

}  // namespace

std::string TDoorMemoryFile::DefaultFile() {
    return InFolder(ConfigurationFolder(), "wintrelor.conf");
}

TDoorMemoryFile::TDoorMemoryFile(TPost post) : TDoorMemoryFile(DefaultFile(), std::move(post)) {}

TDoorMemoryFile::TDoorMemoryFile(std::string file, TPost post)
    : file_(std::move(file)), post_(std::move(post)), shared_(std::make_shared<TShared>()) {
    shared_->Owner = this;
}

TDoorMemoryFile::~TDoorMemoryFile() {
    shared_->Owner = nullptr;
    if (!writer_.joinable()) return;
    {
        const std::lock_guard lock(shared_->Mutex);
        shared_->Stopping = true;
    }
    shared_->Wake.notify_one();
    writer_.join();
}

TRememberedDoors TDoorMemoryFile::Load(int year, TMemoryOutcome& outcome) {
    outcome = OutcomeOf(TMemoryTask::Load);
    TSettings settings;
    const TRead read = ReadSettings(file_, settings);
    if (read == TRead::Failed) {
        // A path through a file or a folder in the file's place hold nothing of ours: only
        // a store there fails, and says so. A file we may not read may hold doors.
        if (errno != ENOTDIR && errno != EISDIR) outcome = Failed(outcome, file_);
        return {};
    }
    if (read == TRead::NotOurs || read == TRead::TooLarge) {
        // Set aside once, here; where that fails, the next store fails and says so.
        const TFolderLock lock(FolderOf(file_));
        TSettings again;
        const TRead still = ReadSettings(file_, again);
        if (still == TRead::NotOurs || still == TRead::TooLarge) SetAside(file_, still, outcome);
        return {};
    }
    TRememberedDoors doors{settings.Enabled, year, {}};
    for (const TYearDoors& known : settings.Years) {
        if (known.Year == year) doors.Doors = known.Doors;
    }
    return doors;
}

// The writer starts with the first write: a calendar that never remembers has none.
void TDoorMemoryFile::Ask(TMemoryTask task, const TRememberedDoors& doors) {
    {
        const std::lock_guard lock(shared_->Mutex);
        shared_->Pending = TJob{task, doors};
    }
    if (!writer_.joinable()) writer_ = std::thread(Write, shared_, file_, post_);
    shared_->Wake.notify_one();
}

void TDoorMemoryFile::Store(const TRememberedDoors& doors) {
    const auto start = std::chrono::steady_clock::now();
    Ask(TMemoryTask::Store, doors);
    if (ReportTimes()) std::fprintf(stderr, "wintrelor: store asked in %.3f ms\n", MillisecondsSince(start));
}

void TDoorMemoryFile::Clear() {
    Ask(TMemoryTask::Clear, {});
}

void TDoorMemoryFile::Flush() {
    std::unique_lock lock(shared_->Mutex);
    shared_->Idle.wait(lock, [&] { return !shared_->Pending && !shared_->Busy; });
}
