/*
 * Makes one private temporary folder per process on its first use, points the XDG data, config and
 * cache homes into it, and arranges for the whole tree to be removed at exit. writeScratchFile
 * puts files directly in that folder, and removeTree deletes a tree bottom-up.
 * LLVMFuzzerInitialize calls scratchRoot before any engine code runs, so the environment is
 * already set when the engine first reads it.
 */
#include "FuzzScratch.h"

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

namespace {

int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void removeRoot() { removeTree(scratchRoot()); }

}  // namespace

const std::string& scratchRoot()
{
    static const std::string root = [] {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array rather
        // than a literal.
        char pattern[] = "/tmp/reef-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        const std::string made = std::string(pattern) + "/";
        setenv("XDG_DATA_HOME", (made + "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (made + "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (made + "cache").c_str(), 1);
        std::atexit(removeRoot);
        return made;
    }();
    return root;
}

std::string writeScratchFile(const std::string& name, const uint8_t* data, size_t size)
{
    const std::string path = scratchRoot() + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, f) != size) {
        std::abort();
    }
    std::fclose(f);
    return path;
}

void removeTree(const std::string& path)
{
    // FTW_DEPTH visits a folder's contents before the folder itself, so each folder is already
    // empty when it is removed; FTW_PHYS removes links themselves instead of following them.
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace fuzz

// Every target sets its scratch folder up before anything of the engine runs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::scratchRoot();
    return 0;
}
