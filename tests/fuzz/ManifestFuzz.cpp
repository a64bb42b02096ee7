// Hot-update manifests and version files as a server sends them: parsed as both, compared with a
// small manifest in both directions, their unfinished units collected, and saved again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzScratch.h"
#include "extension/Downloader.h"
#include "extension/Manifest.h"

namespace {

// A small manifest with one group, one plain asset and one compressed asset, so that diffs against
// the input find entries on both sides.
const char kReference[] = R"({"version": "1.0", "packageUrl": "http://127.0.0.1/pkg",
  "groupVersions": {"1": "1.0"}, "assets": {"a.png": {"md5": "00"}, "p.zip": {"compressed": true}},
  "searchPaths": ["res/"]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using reef::extension::Manifest;
    // Written and loaded once per process and never released, so every input is compared against
    // the same reference.
    static Manifest* reference = [] {
        const std::string path = fuzz::writeScratchFile(
            "reference.manifest", reinterpret_cast<const uint8_t*>(kReference), sizeof(kReference) - 1);
        return new Manifest(path);
    }();

    const std::string path = fuzz::writeScratchFile("input.manifest", data, size);
    Manifest* version = new Manifest();
    // The same bytes are read first as a version file and then as a full manifest.
    version->parseVersionFile(path);
    version->versionEquals(reference);
    version->release();

    Manifest* manifest = new Manifest(path);
    if (manifest->isLoaded()) {
        manifest->versionEquals(reference);
        manifest->diffAssets(reference);
        reference->diffAssets(manifest);
        reef::extension::Downloader::DownloadUnits units;
        manifest->collectUnfinishedUnits(units);
        // Only the first asset is marked as succeeded, and the loop stops there, so the saved file
        // carries one changed state.
        for (const auto& entry : manifest->getAssets()) {
            manifest->setAssetDownloadState(entry.first, Manifest::DownloadState::SUCCEEDED);
            break;
        }
        // The saved copy lands in the scratch folder, which is removed when the process ends.
        manifest->saveToFile(fuzz::scratchRoot() + "saved.manifest");
    }
    manifest->release();
    return 0;
}
