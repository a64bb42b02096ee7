// The process-wide record of what the GL driver can do and of the engine's build settings, kept both
// in typed fields and in a ValueMap under text keys.
#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace reef {

// What the GL driver reports to the GPU probe. Texts are the driver's own; null when it gave none.
struct GLDriverInfo {
    const char* vendor = nullptr;
    const char* renderer = nullptr;
    const char* version = nullptr;
    const char* extensions = nullptr;
    int maxTextureSize = 0;     // GL_MAX_TEXTURE_SIZE
    int maxTextureUnits = 0;    // GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS
    int maxSamplesAllowed = 0;  // GL_MAX_SAMPLES_APPLE
};

class Configuration : public Ref {
public:
    // Reads the driver's answers with the current GL context; false when it could not.
    using GLDriverQuery = std::function<bool(GLDriverInfo& info)>;

    // Created on first use with the build keys; null only when out of memory.
    static Configuration* getInstance();
    // Releases the singleton and forgets it.
    static void destroyInstance();

    // Installs the query the GPU probe runs; the GL layer, the only code that may call GL, provides it.
    static void setGLDriverQuery(GLDriverQuery query);

    ~Configuration() override;

    // Stores the build keys.
    bool init();

    // The GPU probe: needs a current GL context. Runs the installed driver query and records its answers;
    // with no query installed, or when the query fails, logs and keeps the values it had.
    void gatherGPUInfo();
    // Records the driver's answers in the fields and under the "gl." keys, replacing earlier ones.
    void recordGPUInfo(const GLDriverInfo& info);

    // True when the driver listed extensions and the name occurs anywhere in their text.
    bool checkForGLExtension(const std::string& name) const;

    // The stored value of key, else defaultValue (which is not stored).
    Value getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // The description of the whole value map.
    std::string getInfo() const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    // The platform never decodes ETC1, whatever the driver lists.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return _supportsS3TC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsVertexArrayObject() const { return _supportsVertexArrayObject; }
    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }

private:
    Configuration() = default;

    // Tests the extension, sets the field and stores the answer under key.
    void recordExtension(const char* extension, const char* key, bool& field);

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsVertexArrayObject = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // A copy of the driver's extension list: the driver's own text lives only as long as its context.
    std::string _glExtensions;
    bool _hasGLExtensions = false;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    ValueMap _valueDict;
};

}  // namespace reef
