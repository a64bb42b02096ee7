/*
 * A lazily created singleton that stores build settings at init and, once a GL context exists, the
 * driver's answers from an installed query. The GL layer installs that query through a
 * process-wide function, gatherGPUInfo runs it, and recordGPUInfo copies the answers into typed
 * fields and under "gl." keys in the value map. Extension support is decided by a substring search
 * of the copied extension text. getValue and getInfo read the map back.
 */
#include "base/Configuration.h"

#include <new>
#include <utility>

#include "base/Log.h"
#include "base/Macros.h"

namespace reef {

namespace {

// The engine's version text, stored as a build key.
constexpr const char* kEngineVersionText = "reef2d 3.4";

constexpr const char* kExtensionETC1 = "GL_OES_compressed_ETC1_RGB8_texture";
constexpr const char* kExtensionS3TC = "GL_EXT_texture_compression_s3tc";
constexpr const char* kExtensionATITC = "GL_AMD_compressed_ATC_texture";
constexpr const char* kExtensionPVRTC = "GL_IMG_texture_compression_pvrtc";
constexpr const char* kExtensionBGRA8888 = "GL_IMG_texture_format_BGRA888";
constexpr const char* kExtensionDiscardFramebuffer = "GL_EXT_discard_framebuffer";
// Any vendor's form of the extension counts.
constexpr const char* kExtensionVertexArrayObject = "vertex_array_object";

Configuration* s_sharedConfiguration = nullptr;

// A function-local static, so the query exists on first call whatever order static objects are
// initialized in, and lives outside the singleton so it can be installed before getInstance is
// ever called.
Configuration::GLDriverQuery& driverQuery()
{
    static Configuration::GLDriverQuery query;
    return query;
}

}  // namespace

Configuration* Configuration::getInstance()
{
    if (!s_sharedConfiguration) {
        // On allocation failure the pointer stays null, init is skipped and the next call tries
        // again.
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration) {
            s_sharedConfiguration->init();
        }
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance()
{
    REEF_SAFE_RELEASE_NULL(s_sharedConfiguration);
}

void Configuration::setGLDriverQuery(GLDriverQuery query)
{
    // Takes effect at the next gatherGPUInfo; answers already recorded stay as they are.
    driverQuery() = std::move(query);
}

Configuration::~Configuration() = default;

bool Configuration::init()
{
    _valueDict["reef2d.version"] = Value(kEngineVersionText);
    _valueDict["reef2d.compiled_with_profiler"] = Value(false);
    _valueDict["reef2d.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["reef2d.build_type"] = Value("RELEASE");
    return true;
}

void Configuration::gatherGPUInfo()
{
    const GLDriverQuery& query = driverQuery();
    if (!query) {
        log("Configuration::gatherGPUInfo: no GL driver query installed, GPU facts left as they were");
        return;
    }
    // Starts with null texts and zero limits, so fields the query leaves unset are recorded as
    // such.
    GLDriverInfo info;
    if (!query(info)) {
        log("Configuration::gatherGPUInfo: the GL driver query failed, GPU facts left as they were");
        return;
    }
    recordGPUInfo(info);
}

void Configuration::recordGPUInfo(const GLDriverInfo& info)
{
    _valueDict["gl.vendor"] = Value(info.vendor);
    _valueDict["gl.renderer"] = Value(info.renderer);
    _valueDict["gl.version"] = Value(info.version);

    // The extension text is copied before any recordExtension call below, since each of those
    // searches it; with no list, every extension is recorded as unsupported.
    _hasGLExtensions = info.extensions != nullptr;
    _glExtensions = _hasGLExtensions ? info.extensions : "";

    _maxTextureSize = info.maxTextureSize;
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);
    _maxTextureUnits = info.maxTextureUnits;
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);
    _maxSamplesAllowed = info.maxSamplesAllowed;
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    recordExtension(kExtensionETC1, "gl.supports_ETC1", _supportsETC1);
    recordExtension(kExtensionS3TC, "gl.supports_S3TC", _supportsS3TC);
    recordExtension(kExtensionATITC, "gl.supports_ATITC", _supportsATITC);
    recordExtension(kExtensionPVRTC, "gl.supports_PVRTC", _supportsPVRTC);

    // Every GLES 2.0 driver takes non-power-of-two textures (with clamped, unmipmapped sampling).
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);

    recordExtension(kExtensionBGRA8888, "gl.supports_BGRA8888", _supportsBGRA8888);
    recordExtension(kExtensionDiscardFramebuffer, "gl.supports_discard_framebuffer", _supportsDiscardFramebuffer);
    recordExtension(kExtensionVertexArrayObject, "gl.supports_vertex_array_object", _supportsVertexArrayObject);
}

void Configuration::recordExtension(const char* extension, const char* key, bool& field)
{
    field = checkForGLExtension(extension);
    // The map entry mirrors the field just set, so the typed getter and the key agree.
    _valueDict[key] = Value(field);
}

bool Configuration::checkForGLExtension(const std::string& name) const
{
    // Matches anywhere in the text: "vertex_array_object" is found in "GL_OES_vertex_array_object"
    // as in other vendors' forms.
    return _hasGLExtensions && _glExtensions.find(name) != std::string::npos;
}

Value Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    auto it = _valueDict.find(key);
    return it != _valueDict.end() ? it->second : defaultValue;
}

std::string Configuration::getInfo() const
{
    return Value(_valueDict).getDescription();
}

}  // namespace reef
