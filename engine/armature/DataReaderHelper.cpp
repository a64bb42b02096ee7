/*
 * Loads armature files into the data registry through the XML, JSON or binary reader, chosen by
 * extension. A list of the paths already read makes each one load once, until removeConfigFile
 * forgets it. The singleton comes from getInstance, and purge ends it and clears that list. Static
 * helpers also unwind track skews, close tracks, clamp frame counts and vet relative paths.
 */
#include "armature/DataReaderHelper.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

#include "armature/BinaryArmatureReader.h"
#include "armature/JsonArmatureReader.h"
#include "armature/XmlArmatureReader.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace armature {

namespace {
DataReaderHelper* s_dataReaderHelper = nullptr;
// Files read already, as passed (exact strings).
std::vector<std::string> s_configFileList;
}  // namespace

DataReaderHelper* DataReaderHelper::getInstance()
{
    // Created lazily on the first call, and again after purge. The result is null if allocation
    // fails.
    if (s_dataReaderHelper == nullptr) {
        s_dataReaderHelper = new (std::nothrow) DataReaderHelper();
    }
    return s_dataReaderHelper;
}

void DataReaderHelper::purge()
{
    while (!s_configFileList.empty()) {
        s_configFileList.pop_back();
    }
    if (s_dataReaderHelper != nullptr) {
        s_dataReaderHelper->release();
        s_dataReaderHelper = nullptr;
    }
}

void DataReaderHelper::addDataFromFile(const std::string& filePath)
{
    // Paths are compared as exact strings, so "a/b.json" and "./a/b.json" count as two files and
    // both are read.
    for (const std::string& loaded : s_configFileList) {
        if (loaded == filePath) {
            return;
        }
    }

    const size_t slash = filePath.find_last_of('/');
    // Example: "res/hero.json" gives base "res/" and extension ".json". "hero" has neither a slash
    // nor a dot, so both are empty; the file is still read and recorded, but no reader matches.
    const std::string basePath = slash == std::string::npos ? std::string() : filePath.substr(0, slash + 1);
    const size_t dot = filePath.find_last_of('.');
    const std::string extension = dot == std::string::npos ? std::string() : filePath.substr(dot);

    // Binary files are opened with "rb"; every other extension is opened with "r".
    const bool binary = extension == ".arb";
    ssize_t size = 0;
    unsigned char* bytes = nullptr;
    {
        // Only the file read itself runs under the lock.
        std::lock_guard<std::mutex> lock(_readMutex);
        bytes = reef::FileUtils::getInstance()->getFileData(filePath, binary ? "rb" : "r", &size);
    }
    if (bytes == nullptr || size < 0) {
        // Not recorded as read: once the file can be read, a later call loads it.
        reef::log("DataReaderHelper: cannot read the armature file %s", filePath.c_str());
        free(bytes);
        return;
    }
    // Recorded before parsing, so a file whose parse goes wrong still counts as read.
    s_configFileList.push_back(filePath);
    const size_t length = static_cast<size_t>(size);

    DataInfo dataInfo;
    dataInfo.filename = filePath;
    dataInfo.baseFilePath = basePath;

    // Built for every extension, binary included, because the text readers take a std::string; the
    // binary reader gets the raw bytes instead.
    const std::string text(reinterpret_cast<const char*>(bytes), length);
    if (extension == ".xml") {
        addDataFromXmlText(text, &dataInfo);
    } else if (extension == ".json" || extension == ".ArmatureJson") {
        addDataFromJsonText(text, &dataInfo);
    } else if (binary) {
        addDataFromBinaryBuffer(bytes, length, &dataInfo);
    }
    // Freed only after the chosen reader has returned, since the binary reader works on this
    // buffer directly.
    free(bytes);
}

void DataReaderHelper::removeConfigFile(const std::string& filePath)
{
    for (auto it = s_configFileList.rbegin(); it != s_configFileList.rend(); ++it) {
        if (*it == filePath) {
            // std::next(it).base() is the forward iterator to the element it points at. Only the
            // last matching entry is erased, and a path never listed is ignored.
            s_configFileList.erase(std::next(it).base());
            return;
        }
    }
}

void DataReaderHelper::addDataFromXmlText(const std::string& content, DataInfo* dataInfo)
{
    XmlArmatureReader::read(content, dataInfo);
}

void DataReaderHelper::addDataFromJsonText(const std::string& content, DataInfo* dataInfo)
{
    JsonArmatureReader::read(content, dataInfo);
}

void DataReaderHelper::addDataFromBinaryBuffer(const unsigned char* bytes, size_t size, DataInfo* dataInfo)
{
    BinaryArmatureReader::read(bytes, size, dataInfo);
}

void DataReaderHelper::unwrapSkews(MovementBoneData* track)
{
    constexpr double kPi = 3.14159265358979323846;
    constexpr double kTwoPi = 2.0 * kPi;
    // Shifts earlier by a full turn when it differs from later by more than half a turn. Example:
    // later 3.0, earlier -3.0 gives a difference of 6.0 > π, so earlier becomes about 3.28 and the
    // tween spans about 0.28 instead of 6.0.
    auto unwrap = [&](float later, float& earlier) {
        const float difference = later - earlier;
        if (difference < -kPi) {
            earlier = static_cast<float>(earlier - kTwoPi);
        } else if (difference > kPi) {
            earlier = static_cast<float>(earlier + kTwoPi);
        }
    };
    // Runs from the end, so each key is compared with its successor after that successor has
    // already been shifted. A track with a single key is left as it is.
    for (ssize_t k = track->frameList.size() - 1; k > 0; --k) {
        FrameData* later = track->frameList.at(k);
        FrameData* earlier = track->frameList.at(k - 1);
        unwrap(later->skewX, earlier->skewX);
        unwrap(later->skewY, earlier->skewY);
    }
}

void DataReaderHelper::appendClosingKey(MovementBoneData* track)
{
    if (track->frameList.empty()) {
        return;
    }
    auto* closing = new FrameData();
    closing->copy(track->frameList.back());
    // The duration is clamped so that a huge or NaN value cannot overflow the int frame id.
    closing->frameID = clampFrames(track->duration);
    track->addFrameData(closing);
    closing->release();
}

int DataReaderHelper::clampFrames(double frames)
{
    // NaN fails every comparison below, so it is caught first and mapped to 0.
    if (std::isnan(frames)) {
        return 0;
    }
    if (frames > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (frames < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    // Within range the cast truncates toward zero: 12.9 gives 12, and -2.5 gives -2.
    return static_cast<int>(frames);
}

bool DataReaderHelper::isSafeRelativePath(const std::string& path)
{
    // Rejects an empty path and any path rooted at a slash or backslash.
    if (path.empty() || path[0] == '/' || path[0] == '\\') {
        return false;
    }
    size_t start = 0;
    // Splits on both separators. start goes up to size(), so the final segment is checked too,
    // even when it is empty. Example: "img/../x.png" has the segment ".." and fails, while
    // "img/..x.png" passes because the whole segment must equal "..".
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0) {
            return false;
        }
        // After the last segment end equals size(), so start becomes size()+1 and the loop stops.
        start = end + 1;
    }
    return true;
}

}  // namespace armature
