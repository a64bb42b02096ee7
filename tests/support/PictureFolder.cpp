/*
 * Builds temporary picture folders for tests and removes them when the process exits.
 * makePictureFolder makes a unique folder and has a Python script write PNGs into its plain/
 * subfolder. It then writes a scrambled .start copy of each PNG under vesk/. addSearchPath
 * afterwards puts the folder's root on the file utilities' search path.
 */
#include "support/PictureFolder.h"

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/AssetScrambler.h"
#include "platform/FileUtils.h"

namespace reef {
namespace test {

namespace fs = std::filesystem;

namespace {

// Every folder made in this process, kept in a function-local static so it exists before anything
// is added to it.
std::vector<std::string>& madeFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

void removeMadeFolders()
{
    for (const std::string& folder : madeFolders()) {
        // Errors are dropped so that one folder that cannot be removed does not stop the rest.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

// Every PNG the script wrote becomes the scrambled ".start" asset of the same name under "vesk/".
bool scrambleInto(const fs::path& plain, const fs::path& assets)
{
    for (const auto& entry : fs::recursive_directory_iterator(plain)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".png") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        AssetScrambler::scramble(bytes.data(), bytes.size());
        // Keeps the path relative to plain/, so plain/a/b.png becomes vesk/a/b.start.
        fs::path target = assets / fs::relative(entry.path(), plain);
        target.replace_extension(".start");
        fs::create_directories(target.parent_path());
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string makePictureFolder(const std::string& script, const std::string& namePrefix)
{
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern is copied into a writable,
    // NUL-terminated buffer.
    std::string pattern = (fs::temp_directory_path() / (namePrefix + "-XXXXXX")).string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return std::string();
    }
    const std::string made = buffer.data();
    // The handler is registered only with the first folder, so it runs once. The list was
    // constructed before registration, so it is still alive when the handler runs at exit.
    if (madeFolders().empty()) {
        std::atexit(removeMadeFolders);
    }
    madeFolders().push_back(made);
    const std::string plain = made + "/plain";
    const int status = std::system(("/usr/bin/python3 '" + script + "' '" + plain + "'").c_str());
    // A failed shell, an abnormal or nonzero exit of the script, or a failed write all give an
    // empty result. The folder stays listed and is still removed at exit.
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !scrambleInto(plain, made + "/vesk")) {
        return std::string();
    }
    return made + "/";
}

void addSearchPath(const std::string& root)
{
    if (root.empty()) {
        return;
    }
    // The list is copied, extended and set back whole. A root that is already listed leaves the
    // paths untouched.
    std::vector<std::string> paths = FileUtils::getInstance()->getSearchPaths();
    if (std::find(paths.begin(), paths.end(), root) == paths.end()) {
        paths.push_back(root);
        FileUtils::getInstance()->setSearchPaths(paths);
    }
}

}  // namespace test
}  // namespace reef
