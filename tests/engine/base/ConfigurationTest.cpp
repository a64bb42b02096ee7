/*
 * Tests the engine configuration singleton: build-time keys that answer before any driver probe,
 * the GPU capability keys that recordGPUInfo fills from a GLDriverInfo, the text dump from
 * getInfo, and gatherGPUInfo running an installed driver query. SetUp and TearDown both destroy
 * the singleton, and TearDown also clears the driver query, so each test gets a new instance and
 * inherits no query. The static driver helper builds a fixed driver record; tests change only its
 * extension text, or edit single fields afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/Configuration.h"

using reef::Configuration;
using reef::GLDriverInfo;
using reef::Value;

namespace {

// Every test starts from a freshly created singleton and no driver query.
class ConfigurationTest : public ::testing::Test {
protected:
    // Destroying first discards any instance left by an earlier test in the same process, so the
    // next getInstance call builds a new one.
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override
    {
        // The query is static and survives destroyInstance, as the last test shows. Clearing it
        // here keeps a later test's gatherGPUInfo from running a lambda whose captured locals have
        // gone out of scope.
        Configuration::setGLDriverQuery(nullptr);
        Configuration::destroyInstance();
    }
    static Configuration* config() { return Configuration::getInstance(); }

    // Vendor, renderer, version and the three limits are fixed. The table test passes nullptr as
    // extensions to model a driver that reports no extension text.
    static GLDriverInfo driver(const char* extensions)
    {
        GLDriverInfo info;
        info.vendor = "Test Vendor";
        info.renderer = "Test Renderer";
        info.version = "OpenGL ES 2.0 test";
        info.extensions = extensions;
        info.maxTextureSize = 4096;
        info.maxTextureUnits = 16;
        info.maxSamplesAllowed = 4;
        return info;
    }
};

TEST_F(ConfigurationTest, SingletonLivesUntilDestroyed)
{
    Configuration* first = Configuration::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Configuration::getInstance(), first);
    // A new singleton starts with exactly one reference.
    EXPECT_EQ(first->getReferenceCount(), 1u);
    Configuration::destroyInstance();
    Configuration::destroyInstance();  // a second destroy is harmless
    // After a destroy, getInstance builds a new instance instead of returning null.
    EXPECT_NE(Configuration::getInstance(), nullptr);
}

TEST_F(ConfigurationTest, BuildKeysAndDefaultsBeforeTheProbe)
{
    EXPECT_EQ(config()->getValue("reef2d.version"), Value("reef2d 3.4"));
    // A stored key ignores the caller's default: the default true loses to the stored false.
    EXPECT_EQ(config()->getValue("reef2d.compiled_with_profiler", Value(true)), Value(false));
    EXPECT_EQ(config()->getValue("reef2d.compiled_with_gl_state_cache"), Value(true));
    // The default "DEBUG" loses to the stored build type.
    EXPECT_EQ(config()->getValue("reef2d.build_type", Value("DEBUG")).asString(), "RELEASE");

    // Keys nobody stores answer the caller's default, which is not stored either.
    EXPECT_EQ(config()->getValue("reef2d.fps", Value(60)).asInt(), 60);
    // The default given one line earlier was only returned, not stored, so asking again without a
    // default gives a null Value.
    EXPECT_TRUE(config()->getValue("reef2d.fps").isNull());
    // GPU keys stay absent until a probe records them.
    EXPECT_TRUE(config()->getValue("gl.vendor").isNull());

    // Before any probe, the texture size getter answers 0 and every format query answers false.
    // Each light limit defaults to 1.
    EXPECT_EQ(config()->getMaxTextureSize(), 0);
    EXPECT_FALSE(config()->supportsNPOT());
    EXPECT_FALSE(config()->supportsPVRTC());
    EXPECT_FALSE(config()->supportsS3TC());
    EXPECT_FALSE(config()->supportsATITC());
    EXPECT_FALSE(config()->supportsBGRA8888());
    EXPECT_FALSE(config()->supportsVertexArrayObject());
    EXPECT_EQ(config()->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(config()->getMaxSupportPointLightInShader(), 1);
    EXPECT_EQ(config()->getMaxSupportSpotLightInShader(), 1);
}

TEST_F(ConfigurationTest, InfoListsTheBuildKeysThenTheGPUKeys)
{
    const std::string before = config()->getInfo();
    // rfind with start position 0 checks for a prefix: the dump must begin with a newline, a brace
    // and a newline.
    EXPECT_EQ(before.rfind("\n{\n", 0), 0u);
    EXPECT_NE(before.find("\treef2d.version: reef2d 3.4\n"), std::string::npos);
    EXPECT_NE(before.find("\treef2d.build_type: RELEASE\n"), std::string::npos);
    // Before the probe, no key with the gl. prefix appears in the dump.
    EXPECT_EQ(before.find("gl."), std::string::npos);

    // The only extension listed is rgb8_rgba8, yet supports_NPOT reads true below, so NPOT does
    // not come from matching this extension text.
    config()->recordGPUInfo(driver("GL_OES_rgb8_rgba8"));
    const std::string after = config()->getInfo();
    EXPECT_NE(after.find("\tgl.vendor: Test Vendor\n"), std::string::npos);
    EXPECT_NE(after.find("\tgl.max_texture_size: 4096\n"), std::string::npos);
    EXPECT_NE(after.find("\tgl.supports_NPOT: true\n"), std::string::npos);
    // Build keys stay in the dump alongside the new GPU keys.
    EXPECT_NE(after.find("\treef2d.version: reef2d 3.4\n"), std::string::npos);
}

// Each extension test is a substring search of the driver's whole list.
TEST_F(ConfigurationTest, ExtensionTable)
{
    // Each row gives the driver's extension text, the key it should store, the query as a
    // member-function pointer, and the expected answer.
    struct Case {
        const char* extensions;
        const char* key;
        bool (Configuration::*query)() const;
        bool expected;
    };
    // Only the exact listed names count. The EXT spelling of BGRA8888 gives false while the IMG
    // spelling gives true, and both the OES and APPLE vertex-array names give true.
    const Case cases[] = {
        {"GL_EXT_texture_compression_s3tc", "gl.supports_S3TC", &Configuration::supportsS3TC, true},
        {"GL_AMD_compressed_ATC_texture", "gl.supports_ATITC", &Configuration::supportsATITC, true},
        {"GL_IMG_texture_compression_pvrtc", "gl.supports_PVRTC", &Configuration::supportsPVRTC, true},
        {"GL_IMG_texture_format_BGRA8888", "gl.supports_BGRA8888", &Configuration::supportsBGRA8888, true},
        {"GL_EXT_texture_format_BGRA8888", "gl.supports_BGRA8888", &Configuration::supportsBGRA8888, false},
        {"GL_OES_vertex_array_object", "gl.supports_vertex_array_object", &Configuration::supportsVertexArrayObject, true},
        {"GL_APPLE_vertex_array_object", "gl.supports_vertex_array_object", &Configuration::supportsVertexArrayObject, true},
        {"GL_OES_mapbuffer", "gl.supports_vertex_array_object", &Configuration::supportsVertexArrayObject, false},
        {nullptr, "gl.supports_S3TC", &Configuration::supportsS3TC, false},
        // The driver lists ETC1, but this platform never uses it.
        {"GL_OES_compressed_ETC1_RGB8_texture", "gl.supports_ETC1", &Configuration::supportsETC, false},
    };
    // Every row re-probes the same singleton, so each probe must overwrite what the previous row
    // set. For example, S3TC is true after row one and must read false again for the nullptr row.
    for (const auto& c : cases) {
        // SCOPED_TRACE cannot take a null char pointer, so the nullptr row gets a readable label
        // instead.
        SCOPED_TRACE(c.extensions ? c.extensions : "(no extension text)");
        config()->recordGPUInfo(driver(c.extensions));
        EXPECT_EQ((config()->*c.query)(), c.expected);
        // The ETC1 row skips the key check because gl.supports_ETC1 is stored as true (shown
        // below) while supportsETC answers false.
        if (c.query != &Configuration::supportsETC) {
            EXPECT_EQ(config()->getValue(c.key), Value(c.expected));
        }
    }
    config()->recordGPUInfo(driver("GL_OES_compressed_ETC1_RGB8_texture"));
    EXPECT_EQ(config()->getValue("gl.supports_ETC1"), Value(true));
    // The search is a substring match, so the short name "ETC1" finds the full extension name in
    // the list.
    EXPECT_TRUE(config()->checkForGLExtension("ETC1"));
}

TEST_F(ConfigurationTest, ProbeRecordsTheDriverAndASecondProbeReplacesIt)
{
    // Two extensions separated by a space. Each is found independently, and discard_framebuffer
    // gets its own key.
    config()->recordGPUInfo(driver("GL_EXT_discard_framebuffer GL_IMG_texture_compression_pvrtc"));
    EXPECT_EQ(config()->getMaxTextureSize(), 4096);
    EXPECT_TRUE(config()->supportsNPOT());
    EXPECT_TRUE(config()->supportsPVRTC());
    EXPECT_EQ(config()->getValue("gl.supports_discard_framebuffer"), Value(true));
    EXPECT_EQ(config()->getValue("gl.max_texture_units"), Value(16));
    EXPECT_EQ(config()->getValue("gl.max_samples_allowed"), Value(4));
    EXPECT_EQ(config()->getValue("gl.renderer"), Value("Test Renderer"));
    EXPECT_EQ(config()->getValue("gl.version"), Value("OpenGL ES 2.0 test"));

    // The second probe, with empty extension text, replaces the first probe's values. PVRTC drops
    // back to false instead of keeping the earlier true.
    GLDriverInfo second = driver("");
    second.vendor = nullptr;  // a driver without a vendor text stores an empty one
    second.maxTextureSize = 2048;
    config()->recordGPUInfo(second);
    // The limit follows the latest probe: 2048 replaces 4096.
    EXPECT_EQ(config()->getMaxTextureSize(), 2048);
    EXPECT_FALSE(config()->supportsPVRTC());
    EXPECT_EQ(config()->getValue("gl.supports_PVRTC"), Value(false));
    EXPECT_EQ(config()->getValue("gl.vendor"), Value(""));
}

TEST_F(ConfigurationTest, GatherRunsTheInstalledDriverQuery)
{
    // With no query installed, gatherGPUInfo leaves every value as it was.
    config()->gatherGPUInfo();  // nothing installed: values kept
    EXPECT_TRUE(config()->getValue("gl.vendor").isNull());

    // A query that returns false also leaves the values untouched, even if it had written to the
    // info.
    Configuration::setGLDriverQuery([](GLDriverInfo&) { return false; });
    config()->gatherGPUInfo();
    EXPECT_TRUE(config()->getValue("gl.vendor").isNull());

    int calls = 0;
    // The lambda captures calls by reference to count how many times it runs. TearDown removes the
    // query before calls goes out of scope.
    Configuration::setGLDriverQuery([&calls](GLDriverInfo& info) {
        ++calls;
        info = driver("GL_OES_vertex_array_object");
        return true;
    });
    config()->gatherGPUInfo();
    // One gather makes exactly one query call.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(config()->getValue("gl.vendor"), Value("Test Vendor"));
    EXPECT_TRUE(config()->supportsVertexArrayObject());

    // The query outlives the singleton: a new configuration probes through it too.
    Configuration::destroyInstance();
    // The fresh instance made by config() runs the same static query, which raises the count to 2.
    config()->gatherGPUInfo();
    EXPECT_EQ(calls, 2);
}

}  // namespace
