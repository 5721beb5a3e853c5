// Running a built program from a test, and the environment it inherits, alike on every
// system (ProgramRunPosix.cpp, ProgramRunWin32.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// A path under the temporary folder that no other test process uses (ctest runs them
// side by side).
std::filesystem::path UniqueTempPath(const std::string& stem);

// Runs `program` with `arguments`, its output discarded and its error output written to
// `errorsTo` (discarded too when empty). The exit code, or -1 when it did not exit.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
               const std::filesystem::path& errorsTo = {});

// An empty value is the same as none to the program's readers of the environment.
void SetEnvironment(const char* name, const char* value);
void UnsetEnvironment(const char* name);

}  // namespace testsupport
