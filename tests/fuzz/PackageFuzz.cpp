// Downloaded zip packages unpacked into the storage folder, as the hot update does. Besides the
// sanitizers' checks, every run walks the scratch folder: a file written anywhere but the storage
// folder, or a link made anywhere, stops the run.
#include <ftw.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "FuzzScratch.h"
#include "extension/PackageUnpacker.h"
#include "platform/FileUtils.h"

namespace {

// Caps low enough that a run stays quick and small.
constexpr uint64_t kMaxBytes = 4u * 1024u * 1024u;
constexpr uint64_t kMaxEntries = 256;

std::set<std::string>* s_found = nullptr;
bool s_linkFound = false;

int collect(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_SL || type == FTW_SLN) {
        s_linkFound = true;
    }
    s_found->insert(path);
    return 0;
}

std::set<std::string> walk(const std::string& root)
{
    std::set<std::string> found;
    s_found = &found;
    nftw(root.c_str(), collect, 16, FTW_PHYS);
    s_found = nullptr;
    return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    reef::FileUtils* files = reef::FileUtils::getInstance();
    static const std::string storage = files->getWritablePath() + "storage";
    static const std::set<std::string> before = [&] {
        files->createDirectory(storage);
        return walk(fuzz::scratchRoot());
    }();

    files->createDirectory(storage);
    const std::string package = storage + "/p.zip";
    FILE* out = std::fopen(package.c_str(), "wb");
    if (out == nullptr) {
        std::abort();
    }
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    reef::extension::PackageUnpacker(files, kMaxBytes, kMaxEntries).unpack(package);

    s_linkFound = false;
    for (const std::string& path : walk(fuzz::scratchRoot())) {
        const bool inStorage = path.compare(0, storage.size() + 1, storage + "/") == 0;
        if (!inStorage && before.count(path) == 0) {
            std::fprintf(stderr, "written outside the storage folder: %s\n", path.c_str());
            std::abort();
        }
    }
    if (s_linkFound) {
        std::fprintf(stderr, "a link was made\n");
        std::abort();
    }
    fuzz::removeTree(storage);
    return 0;
}
