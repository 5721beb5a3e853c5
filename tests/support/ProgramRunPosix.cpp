#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/ProgramRun.h"

// The emulator words (and a space) a cross build's tests put before a program.
#ifndef PROGRAM_RUNNER
#define PROGRAM_RUNNER ""
#endif

namespace testsupport {
namespace {
// Single quotes keep everything but a single quote, which is closed, escaped and reopened.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
}  // namespace

std::filesystem::path UniqueTempPath(const std::string& stem) {
    return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(getpid()));
}

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errorsTo) {
    std::string command = PROGRAM_RUNNER + Quoted(program.string());
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " > /dev/null 2> " + (errorsTo.empty() ? std::string("/dev/null") : Quoted(errorsTo.string()));
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void SetEnvironment(const char* name, const char* value) {
    setenv(name, value, 1);
}

void UnsetEnvironment(const char* name) {
    unsetenv(name);
}

}  // namespace testsupport
