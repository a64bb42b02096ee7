/*
 * Finds the app's folders on Linux. The read-only resource folder comes from an environment
 * override, or else from "Resources/" beside the running executable. The writable folders come
 * from an XDG variable holding an absolute path, or else from a fallback under $HOME, with the
 * app's folder name added. Each one is created on demand with makeDirectories at a mode set by the
 * caller. Every folder path ends in "/", so callers join file names straight on.
 */
#include "platform/linux/LinuxPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace reef {

namespace {

constexpr unsigned kSharedDirMode = 0755;
// Settings and secrets sit in this folder: nobody but the owner needs to list it.
constexpr unsigned kPrivateDirMode = 0700;

// An empty path stays empty. This is why pathForResource with an empty directory gives the
// resource folder plus the file name, with no stray "/".
std::string withSlash(std::string path)
{
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path;
}

// A relative or missing HOME falls back to "/tmp", so the XDG fallbacks stay absolute, which
// makeDirectories requires.
std::string homeDirectory()
{
    const char* home = getenv("HOME");
    if (home && home[0] == '/') {
        return home;
    }
    return "/tmp";
}

// $VAR when it holds an absolute path (the XDG rule: relative values are ignored), else
// $HOME/fallback.
std::string xdgDirectory(const char* var, const char* fallback)
{
    const char* value = getenv(var);
    if (value && value[0] == '/') {
        return withSlash(value);
    }
    return withSlash(homeDirectory() + "/" + fallback);
}

// readlink does not end the text with a NUL, so the string is built from the returned length. For
// example, "/opt/g/bin/g" gives "/opt/g/bin/". On failure the empty result makes resourceDirectory
// the relative "Resources/".
std::string executableDirectory()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        return std::string();
    }
    std::string exe(buffer, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// With XDG_DATA_HOME unset and HOME=/home/u, documents resolve to
// "/home/u/.local/share/reef2d/Documents/". The path is returned whether or not it could be
// created.
std::string appFolder(const char* var, const char* fallback, const char* below, unsigned mode)
{
    std::string dir = xdgDirectory(var, fallback) + LinuxPaths::kAppFolderName + "/";
    if (below) {
        dir += below;
    }
    LinuxPaths::makeDirectories(dir, mode);
    return dir;
}

}  // namespace

// Unlike the XDG variables, any non-empty override is taken, relative or not.
std::string LinuxPaths::resourceDirectory()
{
    const char* value = getenv(kResourceDirEnv);
    if (value && value[0] != '\0') {
        return withSlash(value);
    }
    return executableDirectory() + "Resources/";
}

std::string LinuxPaths::documentsDirectory()
{
    return appFolder("XDG_DATA_HOME", ".local/share", "Documents/", kSharedDirMode);
}

std::string LinuxPaths::cachesDirectory()
{
    return appFolder("XDG_CACHE_HOME", ".cache", nullptr, kSharedDirMode);
}

std::string LinuxPaths::configDirectory()
{
    return appFolder("XDG_CONFIG_HOME", ".config", nullptr, kPrivateDirMode);
}

std::string LinuxPaths::pathForResource(const std::string& filename, const std::string& directory)
{
    if (filename.empty()) {
        return std::string();
    }
    std::string path = resourceDirectory() + withSlash(directory) + filename;
    return fileExistsAtPath(path) ? path : std::string();
}

bool LinuxPaths::fileExistsAtPath(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// Calls mkdir on each prefix that ends before a "/", and on the whole path. For "/a/b/" that is
// "/a", "/a/b" and then "/a/b/", where the last one gets EEXIST. The mode only affects levels made
// here, and the umask still applies. The final stat is needed because EEXIST also comes back when
// a plain file holds the name.
bool LinuxPaths::makeDirectories(const std::string& path, unsigned mode)
{
    if (path.empty() || path[0] != '/') {
        return false;
    }
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') {
            continue;
        }
        const std::string level = path.substr(0, pos);
        if (mkdir(level.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace reef
