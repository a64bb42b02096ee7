// The three armature readers: one small armature in XML, JSON and binary form reads into the same
// data; each format's own rules; malformed files fail without touching memory they do not own.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <cstdio>

#include "ArmatureTestSupport.h"
#include "armature/ArmatureDataManager.h"
#include "armature/ArmatureDisplayData.h"
#include "armature/BinaryDataLoader.h"
#include "armature/DataReaderHelper.h"
#include "armature/SpriteDisplayData.h"

using namespace armature;

namespace {

// π / 6 in radians, the value that both XML's 30 degrees and the JSON fixture's skew are read as.
constexpr float kThirtyDegrees = 0.5235988f;

// XML: degrees, y down, keys' indices from their durations, a closing key.
const char* const kHeroXml = R"(<?xml version="1.0"?>
<skeleton name="hero" version="1.5">
  <armatures>
    <armature name="hero">
      <b name="body" z="1"><d name="hero/body.png"/></b>
      <b name="arm" parent="body" z="2"><d name="hero/arm.png"/><d name="sword" isArmature="1"/></b>
    </armature>
  </armatures>
  <animations>
    <animation name="hero">
      <mov name="walk" dr="5" to="2" drTW="5" lp="1" twE="1">
        <b name="body"><f x="0" y="0" dr="5"/></b>
        <b name="arm">
          <f x="5" y="-10" cX="1.5" kX="30" kY="-30" dr="2" dI="0" evt="step"/>
          <f x="15" dr="3" dI="1" tweenFrame="false"/>
        </b>
      </mov>
    </animation>
  </animations>
  <TextureAtlas>
    <SubTexture name="hero/arm" pX="10" pY="30" width="40" height="120">
      <con><con_vt x="1" y="-2"/><con_vt x="3" y="-4"/></con>
    </SubTexture>
  </TextureAtlas>
</skeleton>)";

// JSON (and binary, converted from it) at data version 0.25: the same indices and closing key.
const char* const kHeroJson = R"({
  "content_scale": 1.0,
  "armature_data": [{
    "kind": "armature", "version": 0.25, "name": "hero",
    "bone_data": [
      {"name": "body", "parent": "", "z": 1,
       "display_data": [{"name": "hero/body.png", "displayType": 0,
                         "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]},
      {"name": "arm", "parent": "body", "z": 2,
       "display_data": [{"name": "hero/arm.png", "displayType": 0,
                         "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]},
                        {"name": "sword", "displayType": 1}]}
    ]}],
  "animation_data": [{
    "name": "hero",
    "mov_data": [{
      "name": "walk", "dr": 5, "to": 2, "drTW": 5, "lp": true, "twE": 1,
      "mov_bone_data": [
        {"name": "body", "dl": 0, "frame_data": [{"x": 0, "y": 0, "dr": 5}]},
        {"name": "arm", "dl": 0, "frame_data": [
          {"x": 5, "y": 10, "cX": 1.5, "kX": 0.5235988, "kY": 0.5235988, "dr": 2, "dI": 0, "evt": "step"},
          {"x": 15, "dr": 3, "dI": 1, "tweenFrame": false}]}
      ]}]}],
  "texture_data": [{
    "name": "hero/arm", "width": 40, "height": 120, "pX": 0.25, "pY": 0.75,
    "contour_data": [{"vertex": [{"x": 3, "y": 4}, {"x": 1, "y": 2}]}]}]
})";

// Checks everything the hero fixture holds, whatever format it came from.
void expectHero(const std::string& format)
{
    // Every failure message below names the format under test.
    SCOPED_TRACE(format);
    auto* manager = ArmatureDataManager::getInstance();
    ArmatureData* armature = manager->getArmatureData("hero");
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->boneDataDic.size(), 2);
    BoneData* body = armature->getBoneData("body");
    BoneData* arm = armature->getBoneData("arm");
    ASSERT_NE(body, nullptr);
    ASSERT_NE(arm, nullptr);
    EXPECT_EQ(body->parentName, "");
    EXPECT_EQ(arm->parentName, "body");
    EXPECT_EQ(body->zOrder, 1);
    EXPECT_EQ(arm->zOrder, 2);
    // The second display of arm is an armature display, marked isArmature in XML and displayType 1
    // in JSON.
    ASSERT_EQ(arm->displayDataList.size(), 2);
    EXPECT_EQ(arm->getDisplayData(0)->displayType, CS_DISPLAY_SPRITE);
    EXPECT_EQ(arm->getDisplayData(0)->displayName, "hero/arm.png");
    EXPECT_NE(dynamic_cast<SpriteDisplayData*>(arm->getDisplayData(0)), nullptr);
    EXPECT_EQ(arm->getDisplayData(1)->displayType, CS_DISPLAY_ARMATURE);
    EXPECT_EQ(arm->getDisplayData(1)->displayName, "sword");

    AnimationData* animation = manager->getAnimationData("hero");
    ASSERT_NE(animation, nullptr);
    ASSERT_EQ(animation->movementNames, std::vector<std::string>{"walk"});
    MovementData* walk = animation->getMovement("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->duration, 5);
    EXPECT_EQ(walk->durationTo, 2);
    EXPECT_EQ(walk->durationTween, 5);
    EXPECT_TRUE(walk->loop);
    EXPECT_EQ(walk->tweenEasing, 1);

    MovementBoneData* track = walk->getMovementBoneData("arm");
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->duration, 5.0f);
    ASSERT_EQ(track->frameList.size(), 3);  // two keys and the closing key
    struct Key {
        int frameID;
        float x, y, scaleX, skewX, skewY;
        int displayIndex;
        bool isTween;
        const char* event;
    };
    // Frame IDs add up durations: the first key is 0, the second 0 + 2 = 2, and the closing key
    // lands at 2 + 3 = 5, the movement's duration. XML's y of -10 and kY of -30 read as 10 and +30
    // degrees, while JSON stores them already flipped and in radians.
    const Key expected[] = {
        {0, 5, 10, 1.5f, kThirtyDegrees, kThirtyDegrees, 0, true, "step"},
        {2, 15, 0, 1, 0, 0, 1, false, ""},
        {5, 15, 0, 1, 0, 0, 1, false, ""},  // the closing key copies the last one but not its event
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        FrameData* frame = track->getFrameData(i);
        EXPECT_EQ(frame->frameID, expected[i].frameID);
        EXPECT_NEAR(frame->x, expected[i].x, test::kTolerance);
        EXPECT_NEAR(frame->y, expected[i].y, test::kTolerance);
        EXPECT_NEAR(frame->scaleX, expected[i].scaleX, test::kTolerance);
        EXPECT_NEAR(frame->skewX, expected[i].skewX, test::kTolerance);
        EXPECT_NEAR(frame->skewY, expected[i].skewY, test::kTolerance);
        EXPECT_EQ(frame->displayIndex, expected[i].displayIndex);
        EXPECT_EQ(frame->isTween, expected[i].isTween);
        EXPECT_EQ(frame->strEvent, expected[i].event);
    }
    // The closing key is its own object, not a second pointer to the last key.
    EXPECT_NE(track->getFrameData(2), track->getFrameData(1));

    TextureData* texture = manager->getTextureData("hero/arm");
    ASSERT_NE(texture, nullptr);
    // In XML the pivot comes from pixels: 10 / 40 = 0.25 across, and 1 - 30 / 120 = 0.75 on the
    // flipped y; JSON stores 0.25 and 0.75 directly.
    EXPECT_NEAR(texture->pivotX, 0.25f, test::kTolerance);
    EXPECT_NEAR(texture->pivotY, 0.75f, test::kTolerance);
    ASSERT_EQ(texture->contourDataList.size(), 1);
    const std::vector<reef::Vec2>& vertices = texture->getContourData(0)->vertexList;
    ASSERT_EQ(vertices.size(), 2u);
    // XML's (1, -2), (3, -4) flip to (1, 2), (3, 4), while JSON lists (3, 4), (1, 2) and is read
    // in reverse to give the same pair.
    EXPECT_EQ(vertices[0], reef::Vec2(1, 2));
    EXPECT_EQ(vertices[1], reef::Vec2(3, 4));
}

class ArmatureReaderTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps one test's registered data from leaking into the next.
    void SetUp() override { test::resetRegistry(); }
    void TearDown() override { test::resetRegistry(); }

    // Reads the text straight through the reader of the format, under a file name for bookkeeping.
    static void readXml(const std::string& text)
    {
        // The file name only tags the data's origin; the text itself is parsed directly.
        DataInfo info;
        info.filename = "inline.xml";
        DataReaderHelper::addDataFromXmlText(text, &info);
    }
    static void readJson(const std::string& text, const std::string& base = "")
    {
        DataInfo info;
        info.filename = "inline.json";
        info.baseFilePath = base;
        DataReaderHelper::addDataFromJsonText(text, &info);
    }
    static void readBinary(const std::string& bytes)
    {
        DataInfo info;
        info.filename = "inline.arb";
        // The size is passed explicitly, so NUL bytes inside the binary are read like any other
        // byte.
        DataReaderHelper::addDataFromBinaryBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                  &info);
    }
};

TEST_F(ArmatureReaderTest, EveryFormatReadsTheSameArmature)
{
    // The UTF-8 byte-order mark, which the JSON reader has to skip.
    const std::string bom = "\xEF\xBB\xBF";
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
    } formats[] = {
        {"xml", "hero.xml", kHeroXml},
        {"json", "hero.json", kHeroJson},
        {"json with byte-order mark", "hero_bom.ArmatureJson", bom + kHeroJson},
        {"binary", "hero.arb", test::toString(test::binaryFromJson(kHeroJson, false))},
        {"compressed binary", "hero_z.arb", test::toString(test::binaryFromJson(kHeroJson, true))},
    };
    for (const auto& format : formats) {
        // Every format registers the same names, so the registry is cleared before each one.
        test::resetRegistry();
        const std::string path = test::writeFile(format.file, format.bytes);
        // addDataFromFile picks the reader from the file's extension.
        DataReaderHelper::getInstance()->addDataFromFile(path);
        expectHero(format.name);
        // Relative data is keyed by the file path and lists the names that file added.
        RelativeData* relative = ArmatureDataManager::getInstance()->getRelativeData(path);
        EXPECT_EQ(relative->armatures, std::vector<std::string>{"hero"});
        EXPECT_EQ(relative->animations, std::vector<std::string>{"hero"});
        EXPECT_EQ(relative->textures, std::vector<std::string>{"hero/arm"});
    }
}

TEST_F(ArmatureReaderTest, FilesAreReadOnceUntilRemovedAndOnlyByKnownExtensions)
{
    const std::string path = test::writeFile("once.json", kHeroJson);
    auto* manager = ArmatureDataManager::getInstance();
    DataReaderHelper::getInstance()->addDataFromFile(path);
    ASSERT_NE(manager->getArmatureData("hero"), nullptr);

    manager->removeArmatureData("hero");
    // The path is still recorded as loaded, so this call reads nothing even though the armature is
    // gone.
    DataReaderHelper::getInstance()->addDataFromFile(path);
    EXPECT_EQ(manager->getArmatureData("hero"), nullptr) << "a loaded file is not read again";

    // Removing the file info drops everything the file added and forgets the path.
    manager->removeArmatureFileInfo(path);
    EXPECT_EQ(manager->getAnimationData("hero"), nullptr);
    EXPECT_EQ(manager->getTextureData("hero/arm"), nullptr);
    DataReaderHelper::getInstance()->addDataFromFile(path);
    EXPECT_NE(manager->getArmatureData("hero"), nullptr) << "a removed file is read again";

    // Only known extensions are read, and they are matched case-sensitively, so .JSON, .txt and a
    // missing extension all load nothing.
    for (const char* name : {"hero.txt", "hero", "hero.JSON"}) {
        test::resetRegistry();
        DataReaderHelper::getInstance()->addDataFromFile(test::writeFile(name, kHeroJson));
        EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("hero"), nullptr) << name;
    }
    // Removing a name that was never added returns false.
    EXPECT_FALSE(ArmatureDataManager::getInstance()->removeTextureData("never"));
}

TEST_F(ArmatureReaderTest, AFileThatCouldNotBeReadLoadsOnceItCanBe)
{
    const std::string path = test::scratchDir() + "late.json";
    // The file is removed first so that the first call cannot read it.
    std::remove(path.c_str());
    DataReaderHelper::getInstance()->addDataFromFile(path);
    EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("hero"), nullptr);

    // A failed read is not recorded as loaded, so the same path is read once the file exists.
    test::writeFile("late.json", kHeroJson);
    DataReaderHelper::getInstance()->addDataFromFile(path);
    EXPECT_NE(ArmatureDataManager::getInstance()->getArmatureData("hero"), nullptr);
}

TEST_F(ArmatureReaderTest, XmlRules)
{
    // The fixture has bones p and c, a track for a bone ghost that no armature holds, and invalid
    // easing texts mixed with valid ones.
    readXml(R"(<root>
      <armatures><armature name="a"><b name="p"/><b name="c" parent="p"/></armature></armatures>
      <animations><animation name="a">
        <mov name="m1" twE="2" lp="0"><b name="c" dl="0.5">
          <f dr="2" kX="171.887" twE="NaN" bd="3"><colorTransform aM="100" a="0"/></f>
          <f dr="3" kX="-171.887" twE="x" bd="4"><colorTransform aM="100" a="1"/></f>
          <f dr="4" kY="90" y="10" bd="8"><colorTransform/></f>
        </b></mov>
        <mov name="m2" twE="NaN"><b name="p" dl="1.5"/><b name="ghost"/></mov>
        <mov name="m3" twE="abc"><b name="p" dl="-1"/></mov>
      </animation></animations>
      <TextureAtlas><SubTexture name="flat" pX="3" pY="4" width="0" height="0"/></TextureAtlas>
    </root>)");
    AnimationData* animation = ArmatureDataManager::getInstance()->getAnimationData("a");
    ASSERT_NE(animation, nullptr);
    MovementData* m1 = animation->getMovement("m1");
    // In XML a movement twE of 2 reads as 3, while NaN and other text fall back to 0.
    EXPECT_EQ(m1->tweenEasing, 3);
    EXPECT_FALSE(m1->loop);
    EXPECT_EQ(animation->getMovement("m2")->tweenEasing, 0);
    EXPECT_EQ(animation->getMovement("m3")->tweenEasing, 0);

    MovementBoneData* track = m1->getMovementBoneData("c");
    // XML delays come out shifted: 0.5 reads as -0.5 and 1.5 as 0.5, while -1 stays -1.
    EXPECT_FLOAT_EQ(track->delay, -0.5f);
    EXPECT_FLOAT_EQ(animation->getMovement("m2")->getMovementBoneData("p")->delay, 0.5f);
    EXPECT_FLOAT_EQ(animation->getMovement("m3")->getMovementBoneData("p")->delay, -1.0f);
    EXPECT_EQ(animation->getMovement("m2")->getMovementBoneData("ghost"), nullptr)
        << "a track of a bone the armature lacks is dropped";

    ASSERT_EQ(track->frameList.size(), 4);
    // Key durations 2, 3 and 4 give IDs 0, 2 and 5, and the closing key is at 9.
    const int ids[] = {0, 2, 5, 9};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(track->getFrameData(i)->frameID, ids[i]);
    }
    // 2 + 3 + 4 = 9, the sum of the key durations.
    EXPECT_FLOAT_EQ(track->duration, 9.0f);
    // 3.0 then -3.0 radians: the earlier key moves down a turn so the tween takes the short way.
    EXPECT_NEAR(track->getFrameData(0)->skewX, 3.0 - 2 * M_PI, 1e-3);
    EXPECT_NEAR(track->getFrameData(1)->skewX, -3.0, 1e-3);
    // kY of 90 degrees reads as -π/2 and y of 10 as -10, the same sign flips as in the hero
    // fixture.
    EXPECT_NEAR(track->getFrameData(2)->skewY, -M_PI / 2, 1e-5);
    EXPECT_FLOAT_EQ(track->getFrameData(2)->y, -10.0f);

    const struct {
        int frame;
        uint32_t src, dst;
        int alpha;
        int easing;
    } keys[] = {
        {0, 0x306, 0x303, 254, 0},  // 100 * 2.55 is just below 255
        {1, 1, 0x303, 255, 0},
        {2, 0x302, 1, 100, 0},
    };
    // Each key's bd picks a blend pair and aM an alpha scale; the empty colorTransform of frame 2
    // still marks colour as used and reads r and a as 100.
    for (const auto& k : keys) {
        FrameData* f = track->getFrameData(k.frame);
        EXPECT_EQ(f->blendFunc.src, k.src) << k.frame;
        EXPECT_EQ(f->blendFunc.dst, k.dst) << k.frame;
        EXPECT_EQ(f->a, k.alpha) << k.frame;
        EXPECT_TRUE(f->isUseColorInfo);
        // The invalid per-key easings NaN and x read as 0, and so does a key without twE.
        EXPECT_EQ(f->tweenEasing, k.easing) << k.frame;
    }
    EXPECT_EQ(track->getFrameData(2)->r, 100);

    TextureData* flat = ArmatureDataManager::getInstance()->getTextureData("flat");
    ASSERT_NE(flat, nullptr);
    EXPECT_FLOAT_EQ(flat->pivotX, 0.5f) << "a zero width keeps the centre instead of dividing by zero";
    EXPECT_FLOAT_EQ(flat->pivotY, 0.5f);
}

TEST_F(ArmatureReaderTest, JsonRules)
{
    // The JSON fixture uses content scale 2 and base path assets/.
    readJson(R"({"content_scale": 2,
      "armature_data": [{"name": "a", "version": 0.3, "bone_data": [
        {"name": "b", "x": 3, "y": 4, "display_data": [
          {"name": "s", "displayType": 0, "skin_data": [{"x": 1, "y": 2}]},
          {"displayType": 2, "plist": "fx/fire.plist"},
          {"displayType": 2, "plist": "../../etc/passwd"},
          {"displayType": 7}]}]}],
      "animation_data": [{"name": "a", "mov_data": [
        {"name": "number", "lp": 1, "sc": 2, "twE": 2},
        {"name": "plain", "dr": 4, "sc": 2},
        {"name": "frames", "mov_bone_data": [{"name": "b", "frame_data": [
           {"fi": 0, "x": 1, "twEP": [0.1, 0.2]}, {"fi": 7, "color": {"a": 9}}]}]}]}],
      "texture_data": [{"name": "t", "pX": 0.1, "pY": 0.2, "width": 8,
        "contour_data": [{"vertex": [{"x": 1, "y": 1}, {"x": 2, "y": 2}, {"x": 3, "y": 3}]}]}]})",
             "assets/");
    auto* manager = ArmatureDataManager::getInstance();
    BoneData* bone = manager->getArmatureData("a")->getBoneData("b");
    // Content scale 2 doubles bone positions, 3 and 4 becoming 6 and 8, and the skin offset 1, 2
    // becoming 2, 4.
    EXPECT_FLOAT_EQ(bone->x, 6.0f);
    EXPECT_FLOAT_EQ(bone->y, 8.0f);
    auto* sprite = dynamic_cast<SpriteDisplayData*>(bone->getDisplayData(0));
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->skinData.x, 2.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.y, 4.0f);
    EXPECT_FLOAT_EQ(sprite->skinData.skewX, 1.0f) << "an absent skin skew reads as 1";
    // A relative plist path is joined to the base path given to the reader.
    EXPECT_EQ(bone->getDisplayData(1)->displayName, "assets/fx/fire.plist");
    EXPECT_EQ(bone->getDisplayData(2)->displayName, "") << "a path out of the data folder is refused";
    // The unknown display type 7 is kept as read.
    EXPECT_EQ(bone->getDisplayData(3)->displayType, 7);

    AnimationData* animation = manager->getAnimationData("a");
    MovementData* number = animation->getMovement("number");
    // "lp": 1 is a number, not the literal true.
    EXPECT_FALSE(number->loop) << "only the literal true loops";
    EXPECT_FLOAT_EQ(number->scale, 1.0f) << "scale is read only with a duration";
    EXPECT_EQ(number->tweenEasing, 2);
    // A movement without lp loops.
    EXPECT_TRUE(animation->getMovement("plain")->loop);
    EXPECT_FLOAT_EQ(animation->getMovement("plain")->scale, 2.0f);

    MovementBoneData* track = animation->getMovement("frames")->getMovementBoneData("b");
    ASSERT_EQ(track->frameList.size(), 2) << "from 0.3 no closing key is added";
    // "fi" sets the frame ID directly instead of summing durations.
    EXPECT_EQ(track->getFrameData(1)->frameID, 7);
    // Frame x is scaled by 2 like the bone positions.
    EXPECT_FLOAT_EQ(track->getFrameData(0)->x, 2.0f);
    ASSERT_EQ(track->getFrameData(0)->easingParamNumber, 2);
    // twEP gives the easing parameters in order, two of them here.
    EXPECT_FLOAT_EQ(track->getFrameData(0)->easingParams[1], 0.2f);
    EXPECT_FALSE(track->getFrameData(1)->isUseColorInfo) << "below 1.1 colour is not a member";

    TextureData* texture = manager->getTextureData("t");
    // Pivots and widths are not scaled by the content scale.
    EXPECT_FLOAT_EQ(texture->pivotX, 0.1f);
    EXPECT_FLOAT_EQ(texture->width, 8.0f);
    const std::vector<reef::Vec2>& vertices = texture->getContourData(0)->vertexList;
    ASSERT_EQ(vertices.size(), 3u);
    // Vertices are read in reverse, so the last one listed, (3, 3), comes first.
    EXPECT_EQ(vertices[0], reef::Vec2(3, 3));
    EXPECT_EQ(vertices[2], reef::Vec2(1, 1));
}

TEST_F(ArmatureReaderTest, BinaryRules)
{
    // Movements whose "lp" is the text "true" do not loop; a display whose second child is not the
    // kind is dropped; "null" strings read empty; animations may come before armatures.
    const std::string json = R"({
      "animation_data": [{"name": "a", "mov_data": [{"name": "m", "lp": "true", "dr": 5,
        "mov_bone_data": [{"name": "b", "frame_data": [{"dr": 2, "evt": "null"}, {"dr": 3}]}]}]}],
      "armature_data": [{"k": 0, "version": 0.2, "name": "a", "bone_data": [
        {"name": "b", "display_data": [{"name": "s", "displayType": 0}, {"displayType": 0, "name": "x"}]}]}]})";
    readBinary(test::toString(test::binaryFromJson(json, false)));
    auto* manager = ArmatureDataManager::getInstance();
    ASSERT_NE(manager->getArmatureData("a"), nullptr);
    // The writer keeps member order, so only the first display, whose second member is
    // displayType, survives; the second has name in that place.
    EXPECT_EQ(manager->getArmatureData("a")->getBoneData("b")->displayDataList.size(), 1);
    EXPECT_FLOAT_EQ(manager->getArmatureData("a")->dataVersion, 0.2f);

    MovementData* movement = manager->getAnimationData("a")->getMovement("m");
    ASSERT_NE(movement, nullptr);
    // The text "true" does not count as looping.
    EXPECT_FALSE(movement->loop);
    // The animation came first, so the version of no armature applied: old frame bookkeeping.
    MovementBoneData* track = movement->getMovementBoneData("b");
    // Durations 2 and 3 give IDs 0 and 2, plus the closing key at 5.
    ASSERT_EQ(track->frameList.size(), 3);
    // The "null" event text reads as empty.
    EXPECT_EQ(track->getFrameData(0)->strEvent, "");
    EXPECT_EQ(track->getFrameData(1)->frameID, 2);
    EXPECT_EQ(track->getFrameData(2)->frameID, 5);
    EXPECT_NE(track->getFrameData(2), track->getFrameData(1));
}

// A child must fit whole in the data: an offset whose 16 bytes would run past the end is no node.
TEST_F(ArmatureReaderTest, BinaryChildEndingPastTheDataIsInvalid)
{
    const std::vector<uint8_t> good = test::binaryFromJson(kHeroJson, false);
    const size_t header = BinaryDataLoader::kHeaderBytes;
    // The node area's start is the little-endian word at header offset 80, counted from the end of
    // the header.
    const uint32_t nodeArea = good[80] | (good[81] << 8) | (good[82] << 16) | (good[83] << 24);
    const size_t dataSize = good.size() - header;
    for (size_t shortBy = 1; shortBy < 16; ++shortBy) {
        SCOPED_TRACE(shortBy);
        std::vector<uint8_t> file = good;
        const size_t root = header + nodeArea;
        // Children offsets count from the node area, so this puts the child shortBy bytes before
        // the end of the data: with shortBy 1 its 16-byte record would run 15 bytes past.
        const uint32_t childOffset = static_cast<uint32_t>(dataSize - shortBy - nodeArea);
        // Byte 4 of the root record is its child count.
        file[root + 4] = 1;  // one child ...
        for (int i = 0; i < 4; ++i) {
            file[root + 12 + static_cast<size_t>(i)] = static_cast<uint8_t>(childOffset >> (8 * i));  // ... near the end
        }
        BinaryDataLoader loader;
        // The file still loads and the root stays valid; only the broken child is rejected.
        ASSERT_TRUE(loader.load(file.data(), file.size()));
        const BinaryDataNode rootNode = loader.getRootNode();
        ASSERT_TRUE(rootNode.valid);
        EXPECT_EQ(loader.getChildCount(rootNode), 1);
        // The count still reports one child, but the list of readable children is empty.
        EXPECT_TRUE(loader.getChildren(rootNode).empty());
    }
}

TEST_F(ArmatureReaderTest, MalformedXmlAndJsonFailQuietly)
{
    // 300 nested elements and 100000 open brackets test nesting depth; both must fail or read
    // without crashing.
    std::string deepXml = "<r>";
    std::string deepJson;
    for (int i = 0; i < 100000; ++i) {
        deepJson += "[";
    }
    for (int i = 0; i < 300; ++i) {
        deepXml += "<armatures>";
    }
    // The cases cover empty and cut-off input, deep nesting, unnamed armatures and bones, a bone
    // whose parent is unknown, durations at the int limits, and an animation with no matching
    // armature.
    const std::vector<std::string> xml = {
        "",
        "<",
        deepXml,
        "<r><armatures><armature><b name='x'/></armature></armatures></r>",
        "<r><armatures><armature name='a'><b/><b parent='q'/></armature></armatures>"
        "<animations><animation><mov/></animation><animation name='none'><mov><b name='b'><f dr='2147483647'/>"
        "<f dr='2147483647'/><f dr='-2147483648'/></b></mov></animation></animations></r>",
        "<r><animations><animation name='orphan'><mov name='m'><b name='b'><f/></b></mov></animation></animations>"
        "<TextureAtlas><SubTexture><con><con_vt/></con></SubTexture></TextureAtlas></r>",
    };
    for (const std::string& text : xml) {
        readXml(text);
    }
    // No armature is registered under an empty name.
    EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData(""), nullptr);
    // The orphan animation is kept, but its track for bone b is dropped because no armature has
    // that bone.
    ASSERT_NE(ArmatureDataManager::getInstance()->getAnimationData("orphan"), nullptr);
    EXPECT_EQ(ArmatureDataManager::getInstance()->getAnimationData("orphan")->getMovement("m")->movBoneDataDic.size(),
              0);

    // The JSON cases are empty text, a lone brace, a cut-off byte-order mark, deep arrays, a root
    // that is not an object, members of the wrong type and numbers out of range.
    const std::vector<std::string> json = {
        "",
        "{",
        "\xEF\xBB",
        deepJson,
        "[1, 2]",
        R"({"armature_data": {"name": "x"}, "animation_data": 5, "texture_data": "t"})",
        R"({"content_scale": "big", "armature_data": [7, null, {"name": 5, "version": "v",
            "bone_data": [{"name": ["x"], "x": {}, "display_data": [{"displayType": "zero"},
            {"displayType": 0, "skin_data": 3}, {"displayType": 0, "skin_data": [null]}]}]}]})",
        R"({"armature_data": [{"name": "old", "version": 0.1, "bone_data": [{"name": "b", "z": 1e300}]}],
            "animation_data": [{"name": "old", "mov_data": [{"name": "m", "dr": -1e300,
            "mov_bone_data": [{"name": "b", "frame_data": [{"dr": 2.5, "twEP": ["a", null, 1]}, {"dr": 1e40}]}]}]}],
            "texture_data": [{"contour_data": [{"vertex": [1, "x", null]}]}]})",
    };
    for (const std::string& text : json) {
        readJson(text);
    }
    auto* manager = ArmatureDataManager::getInstance();
    ASSERT_NE(manager->getArmatureData("old"), nullptr);
    // A z of 1e300 is clamped to INT32_MAX instead of overflowing.
    EXPECT_EQ(manager->getArmatureData("old")->getBoneData("b")->zOrder, INT32_MAX);
    FrameData* frame = manager->getAnimationData("old")->getMovement("m")->getMovementBoneData("b")->getFrameData(0);
    // A duration of 2.5 is truncated to 2.
    EXPECT_EQ(frame->duration, 2);
    // All three twEP entries count, even those that are not numbers, and the numeric third reads
    // as 1.
    ASSERT_EQ(frame->easingParamNumber, 3);
    EXPECT_FLOAT_EQ(frame->easingParams[2], 1.0f);
}

TEST_F(ArmatureReaderTest, DamagedBinaryFilesFailWithoutReadingOutside)
{
    const std::vector<uint8_t> good = test::binaryFromJson(kHeroJson, false);
    const std::vector<uint8_t> packed = test::binaryFromJson(kHeroJson, true);

    // Every truncation, and every byte overwritten with values that make offsets and counts large.
    for (const std::vector<uint8_t>* file : {&good, &packed}) {
        // Truncations every 7 bytes, from empty up to short of the full file.
        for (size_t length = 0; length < file->size(); length += 7) {
            readBinary(std::string(file->begin(), file->begin() + static_cast<long>(length)));
        }
        for (size_t i = 0; i < file->size(); ++i) {
            // Every byte is set to 0xFF, 0x7F and 0x00 in turn, and the registry is reset each
            // time so one read cannot hide the next.
            for (uint8_t value : {uint8_t{0xFF}, uint8_t{0x7F}, uint8_t{0x00}}) {
                std::vector<uint8_t> damaged = *file;
                damaged[i] = value;
                test::resetRegistry();
                readBinary(test::toString(damaged));
            }
        }
    }

    // A header that declares more than the cap, or more than the compressed stream gives.
    std::vector<uint8_t> huge = packed;
    // Byte 67 is the top byte of the little-endian size at 64, so 0x7F makes the declared data
    // size at least 0x7F000000 bytes.
    huge[67] = 0x7F;
    test::resetRegistry();
    readBinary(test::toString(huge));
    // Neither damaged header loads the hero.
    EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("hero"), nullptr);
    std::vector<uint8_t> longer = packed;
    // The declared size is one more than the compressed stream inflates to, so the sizes do not
    // match.
    longer[64] = static_cast<uint8_t>(longer[64] + 1);
    readBinary(test::toString(longer));
    EXPECT_EQ(ArmatureDataManager::getInstance()->getArmatureData("hero"), nullptr);

    // A node whose children point back at the root: a loop in the tree must not run away.
    std::vector<uint8_t> looped = good;
    const uint32_t nodeArea = looped[80] | (looped[81] << 8) | (looped[82] << 16) | (looped[83] << 24);
    // The root is slot 0 and its children start at slot 1, so the root's first member record
    // begins 16 bytes into the node area.
    const size_t firstChild = 88 + nodeArea + 16;  // "content_scale" member of the root
    looped[firstChild + 4] = 255;                  // 255 children ...
    for (int i = 0; i < 4; ++i) {
        // Children offset 0 points at the root itself, and the root's children include this node
        // again.
        looped[firstChild + 12 + static_cast<size_t>(i)] = 0;  // ... starting at the root node
    }
    test::resetRegistry();
    // The read must finish instead of looping; the test asserts only that it returns.
    readBinary(test::toString(looped));
}

}  // namespace
