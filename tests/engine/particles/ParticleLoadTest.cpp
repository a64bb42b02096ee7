// Loading particle files: the keys and their conversions, texture lookup beside the file and from
// embedded data, and files the loader must refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "2d/ParticleSystemQuad.h"
#include "ParticleTestSupport.h"
#include "engine/textures/TexturesTestSupport.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace reef {
namespace {

// Each test is skipped when there is no headless GL context, since loading textures needs one, and
// fails at once without a fixtures folder.
class ParticleLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (test::texturesDirector() == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(test::particleFixturesDir().empty());
    }
    // Tests compare texture pointers, relying on the cache returning one Texture2D per path, so
    // equality shows the loader picked this very file.
    Texture2D* fireTexture() { return TextureCache::getInstance()->addImage(test::particleFixturesDir() + "effects/fire.png"); }
};

TEST_F(ParticleLoadTest, ReadsAGravityFileAndTheTextureBesideIt)
{
    // The relative name is found through the file search path, and getPlistFile reports the full
    // path under the fixtures folder.
    ParticleSystemQuad* system = ParticleSystemQuad::create("effects/sun.plist");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getPlistFile(), test::particleFixturesDir() + "effects/sun.plist");
    EXPECT_EQ(system->getTotalParticles(), 50);
    // Right after loading, the allocated capacity equals the total.
    EXPECT_EQ(system->getAllocatedParticles(), 50);
    EXPECT_FLOAT_EQ(system->getEmissionRate(), 25.0f);  // 50 particles over a life of 2 s
    // The file asks for an emitter that never stops by itself.
    EXPECT_FLOAT_EQ(system->getDuration(), ParticleSystem::DURATION_INFINITY);
    EXPECT_EQ(system->getPosition(), Vec2(48.0f, 32.0f));
    // The file's position goes to the node position, leaving the source position at zero.
    EXPECT_EQ(system->getSourcePosition(), Vec2::ZERO);
    EXPECT_FLOAT_EQ(system->getAngle(), 90.0f);
    EXPECT_FLOAT_EQ(system->getStartColor().g, 0.5f);
    EXPECT_FLOAT_EQ(system->getEndColor().b, 1.0f);
    EXPECT_FLOAT_EQ(system->getStartSize(), 8.0f);
    // This constant means the end size follows the start size.
    EXPECT_FLOAT_EQ(system->getEndSize(), ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
    EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::GRAVITY);
    EXPECT_EQ(system->getGravity(), Vec2(0.0f, -10.0f));
    EXPECT_EQ(system->getYCoordFlipped(), 1);  // the key is absent
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_TRUE(system->isActive());
    // Nothing is emitted until the system is updated.
    EXPECT_EQ(system->getParticleCount(), 0);
    EXPECT_EQ(system->getBatchNode(), nullptr);
    EXPECT_EQ(system->getDescription(), "<ParticleSystemQuad | Tag = -1, Total Particles = 50>");
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture(), fireTexture());

    // A name with another folder is still looked for beside the file.
    ParticleSystemQuad* moved = ParticleSystemQuad::create("effects/moved.plist");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->getTexture(), fireTexture());
}

TEST_F(ParticleLoadTest, ResolvesTextureNamesAgainstTheFolder)
{
    struct Case {
        const char* name;
        const char* folder;
        const char* expected;
    };
    // Worked rules from the table: with a folder, only the name's last component is joined to it
    // ("img/fire.png" in "effects/" gives "effects/fire.png"). With no folder, a name is kept
    // unless it is absolute or has a ".." component, in which case only the last component
    // survives. A name ending in ".." leaves nothing, and an empty name stays empty instead of
    // becoming the folder. "..fire.png" is an ordinary file name, not a step up.
    const Case cases[] = {
        {"fire.png", "effects/", "effects/fire.png"},
        {"img/fire.png", "effects/", "effects/fire.png"},
        {"effects/fire.png", "effects/", "effects/fire.png"},
        {"fire.png", "", "fire.png"},
        {"img/fire.png", "", "img/fire.png"},
        {"", "effects/", ""},
        {"..fire.png", "", "..fire.png"},
        // Names that would leave the folder keep only their file name.
        {"../secret/fire.png", "", "fire.png"},
        {"img/../../fire.png", "", "fire.png"},
        {"/etc/fire.png", "", "fire.png"},
        {"/etc/fire.png", "effects/", "effects/fire.png"},
        {"effects/../../fire.png", "effects/", "effects/fire.png"},
        {"..", "effects/", ""},
        {"img/..", "", ""},
    };
    for (const Case& c : cases) {
        // The name and folder are streamed so a failing row can be told apart.
        EXPECT_EQ(ParticleSystem::resolveTextureName(c.name, c.folder), c.expected)
            << c.name << " in \"" << c.folder << "\"";
    }
}

TEST_F(ParticleLoadTest, TextureNamesOutsideTheSearchPathAreNotFollowed)
{
    // Both files name the real effects/fire.png, by a climbing and by an absolute path, which the
    // file utilities would find; loaded without a folder, only "fire.png" is looked for, and there
    // is none at the top.
    const std::string dir = test::particleFixturesDir();
    // The fixtures folder ends in a separator, so parent_path drops it and filename gives the
    // folder's own name: "/x/particles/" gives "/x/particles", then "particles".
    const std::string folderName = std::filesystem::path(dir).parent_path().filename().string();
    // Both raw names are first shown to resolve, so a null texture below comes from the loader
    // refusing them and not from a missing file.
    for (const std::string& raw : {"../" + folderName + "/effects/fire.png", dir + "effects/fire.png"}) {
        ASSERT_FALSE(FileUtils::getInstance()->fullPathForFilename(raw).empty()) << raw;
    }
    for (const char* file : {"escape_up.plist", "escape_abs.plist"}) {
        ParticleSystemQuad* system = ParticleSystemQuad::create(file);
        ASSERT_NE(system, nullptr) << file;
        EXPECT_EQ(system->getTexture(), nullptr) << file;
    }
}

TEST_F(ParticleLoadTest, FallsBackToEmbeddedImageData)
{
    // The gzip and zlib forms of the embedded image must both decode to the same 4 x 2 image.
    for (const char* file : {"embedded_gzip.plist", "embedded_zlib.plist"}) {
        ParticleSystemQuad* system = ParticleSystemQuad::create(file);
        ASSERT_NE(system, nullptr) << file;
        Texture2D* texture = system->getTexture();
        ASSERT_NE(texture, nullptr) << file;
        EXPECT_EQ(texture->getPixelsWide(), 4) << file;
        EXPECT_EQ(texture->getPixelsHigh(), 2) << file;
    }

    // Data without a texture name belongs to its own file, not to every unnamed texture.
    ParticleSystemQuad* green = ParticleSystemQuad::create("unnamed_green.plist");
    ParticleSystemQuad* white = ParticleSystemQuad::create("unnamed_white.plist");
    ASSERT_NE(green, nullptr);
    ASSERT_NE(white, nullptr);
    ASSERT_NE(green->getTexture(), nullptr);
    ASSERT_NE(white->getTexture(), nullptr);
    // If both unnamed textures were keyed by the same empty name, the second load would reuse the
    // first and the pointers would be equal.
    EXPECT_NE(green->getTexture(), white->getTexture());

    // No name and empty data, or neither: a system without a texture.
    for (const char* file : {"empty_data.plist", "plain.plist"}) {
        ParticleSystemQuad* system = ParticleSystemQuad::create(file);
        ASSERT_NE(system, nullptr) << file;
        EXPECT_EQ(system->getTexture(), nullptr) << file;
    }
}

TEST_F(ParticleLoadTest, ConfigNameReadsRadiusValuesAsWholeNumbers)
{
    struct Case {
        const char* file;
        float startRadius;
        float rotatePerSecond;
        int yCoordFlipped;
    };
    const Case cases[] = {
        {"config_radius.plist", 80.0f, 90.0f, 1},
        {"radius.plist", 80.7f, 90.5f, -1},
    };
    // The config-named file gives whole numbers where the other gives fractions, showing that the
    // config name switches the radius values to integer reads.
    for (const Case& c : cases) {
        ParticleSystemQuad* system = ParticleSystemQuad::create(c.file);
        ASSERT_NE(system, nullptr) << c.file;
        EXPECT_EQ(system->getEmitterMode(), ParticleSystem::Mode::RADIUS) << c.file;
        EXPECT_FLOAT_EQ(system->getStartRadius(), c.startRadius) << c.file;
        EXPECT_FLOAT_EQ(system->getRotatePerSecond(), c.rotatePerSecond) << c.file;
        // This constant means the end radius follows the start radius.
        EXPECT_FLOAT_EQ(system->getEndRadius(), ParticleSystem::START_RADIUS_EQUAL_TO_END_RADIUS) << c.file;
        // 770.9 truncates to 770 either way: as a float with a config name, as an integer without.
        EXPECT_EQ(system->getBlendFunc().src, 770u) << c.file;
        EXPECT_EQ(system->getYCoordFlipped(), c.yCoordFlipped) << c.file;
    }
}

TEST_F(ParticleLoadTest, RefusesMalformedFiles)
{
    // Each malformed fixture, and a file that does not exist, must make create return null rather
    // than a partly built system.
    for (const char* file :
         {"bad_emitter_type.plist", "bad_base64.plist", "bad_not_compressed.plist", "bad_not_image.plist",
          "bad_truncated.plist", "bad_too_many.plist", "bad_negative.plist", "bad_empty_dict.plist",
          "bad_root_array.plist", "bad_garbage.plist", "no_such_file.plist"}) {
        EXPECT_EQ(ParticleSystemQuad::create(file), nullptr) << file;
    }
}

TEST_F(ParticleLoadTest, BlendFunctionFollowsTheTexture)
{
    Texture2D* texture = fireTexture();
    ASSERT_NE(texture, nullptr);
    ValueMap dictionary = test::gravityDictionary();
    // A source factor of 1 makes the loaded blend function ALPHA_PREMULTIPLIED while no texture is
    // set.
    dictionary["blendFuncSource"] = Value(1);
    test::TestEmitter* system = test::TestEmitter::create(dictionary);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    // setTexture replaces the blend function according to the texture's premultiplied flag and
    // sets opacity-modify-RGB to match; the image may be either kind, so both outcomes are
    // checked.
    system->setTexture(texture);
    if (texture->hasPremultipliedAlpha()) {
        EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
        EXPECT_TRUE(system->isOpacityModifyRGB());
    } else {
        EXPECT_EQ(system->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
        EXPECT_FALSE(system->isOpacityModifyRGB());
    }

    system->setBlendAdditive(true);
    EXPECT_TRUE(system->isBlendAdditive());
    EXPECT_EQ(system->getBlendFunc(), (BlendFunc{770, 1}));
    system->setBlendAdditive(false);
    EXPECT_FALSE(system->isBlendAdditive());
    // Turning additive blending off restores the texture-derived function, not the one the
    // dictionary gave.
    EXPECT_EQ(system->getBlendFunc(), texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                                      : BlendFunc::ALPHA_NON_PREMULTIPLIED);
}

}  // namespace
}  // namespace reef
