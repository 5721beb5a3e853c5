#include <windows.h>

#include <cstdlib>

#include "tests/support/ProgramRun.h"

namespace testsupport {
namespace {
// cmd.exe's quoting: the words in double quotes (none of ours holds one), paths in the
// system's own separators, so that a path from the root is not read as a switch.
std::string Quoted(const std::string& word) {
    return "\"" + word + "\"";
}
}  // namespace

std::filesystem::path UniqueTempPath(const std::string& stem) {
    return std::filesystem::temp_directory_path() / (stem + "-" + std::to_string(GetCurrentProcessId()));
}

int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errorsTo) {
    std::string command = Quoted(std::filesystem::path(program).make_preferred().string());
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " > NUL 2> ";
    command +=
        errorsTo.empty() ? std::string("NUL") : Quoted(std::filesystem::path(errorsTo).make_preferred().string());
    // cmd /c drops the first and the last quote of a line that holds more than two.
    return std::system(("\"" + command + "\"").c_str());
}

void SetEnvironment(const char* name, const char* value) {
    _putenv_s(name, value);
}

void UnsetEnvironment(const char* name) {
    _putenv_s(name, "");
}

}  // namespace testsupport
