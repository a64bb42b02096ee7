// Shared set-up of the file tests: a private temporary root per test process, pointed to by the
// XDG and resource-folder variables, and the fixtures made by outside tools.
#pragma once

#include <string>
#include <vector>

namespace reef::test {

// The temporary root of this process (created on first use, removed at exit), ending in "/".
const std::string& tempRoot();
// Folders inside it: resource folder, XDG data/cache/config homes.
std::string resourceDir();
// Fixtures made by Python's plistlib and zipfile and by the gzip tool, in a folder of their own.
const std::string& fixturesDir();

// Writes bytes to a file, creating its folders.
void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
// Removes a tree without going through the code under test.
void removeTree(const std::string& path);
// Runs a shell command line built by the test; true when it exited with 0.
bool run(const std::string& commandLine);
// The permission bits of a file, or -1.
int fileMode(const std::string& path);

}  // namespace reef::test
