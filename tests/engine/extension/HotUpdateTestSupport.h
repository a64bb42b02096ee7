// Shared helpers of the hot-update tests: a private writable folder, small file helpers, MD5 texts,
// zip packages built in memory, and pumping a scheduler until a condition holds.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace reef {
class Scheduler;
}

namespace hotupdate_test {

// The file utilities' writable folder, inside a temporary folder made for this test run.
std::string writableRoot();
// A fresh, empty folder below the writable folder, ending in "/".
std::string freshFolder(const std::string& name);

void writeFile(const std::string& path, const std::string& contents);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);

std::string md5Hex(const std::string& contents);

// A zip archive of (name, contents) entries in order; names ending in "/" are folder entries.
std::string makeZip(const std::vector<std::pair<std::string, std::string>>& entries);

// Runs scheduler updates until done() is true or the bound runs out; false on time-out.
bool pumpUntil(reef::Scheduler* scheduler, const std::function<bool()>& done, int timeoutMs = 20000);

}  // namespace hotupdate_test
