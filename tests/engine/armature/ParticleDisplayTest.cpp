// A bone's particle display: built from the file the display names, stepped with the bone, and
// following the bone's position and scale but not its rotation.
#include <cmath>

#include <gtest/gtest.h>

#include "2d/ParticleSystemQuad.h"
#include "ArmatureTestSupport.h"
#include "armature/Armature.h"
#include "armature/ArmatureDataManager.h"
#include "armature/ParticleDisplayData.h"
#include "base/AutoreleasePool.h"
#include "base/Value.h"
#include "engine/textures/TexturesTestSupport.h"
#include "platform/FileUtils.h"

using namespace armature;

namespace {

TEST(ArmatureParticleDisplayTest, FollowsTheBonePositionAndScaleButNotItsRotation)
{
    if (reef::test::texturesDirector() == nullptr) {
        GTEST_SKIP() << "no headless GL context";
    }
    test::resetRegistry();
    // The effect is written as a plist into the scratch folder, so the display name is an absolute
    // file path.
    reef::ValueMap effect;
    effect["maxParticles"] = reef::Value(10);
    effect["duration"] = reef::Value(-1.0f);
    effect["particleLifespan"] = reef::Value(1.0f);
    effect["emitterType"] = reef::Value(0);
    const std::string file = test::scratchDir() + "spark.plist";
    ASSERT_TRUE(reef::FileUtils::getInstance()->writeToFile(effect, file));

    auto* bone = BoneData::create();
    bone->name = "b";
    bone->x = 12;
    bone->y = -3;
    bone->scaleX = 2;
    // Nonzero skews give the bone a rotation, which the particle system is expected not to take.
    bone->skewX = 0.5f;
    bone->skewY = -0.5f;
    auto* display = ParticleDisplayData::create();
    display->displayName = file;
    bone->addDisplayData(display);
    auto* armatureData = ArmatureData::create();
    armatureData->name = "sparks";
    armatureData->dataVersion = 0.3f;
    armatureData->addBoneData(bone);
    // Registering under "sparks" lets Armature::create find the data by that name.
    ArmatureDataManager::getInstance()->addArmatureData("sparks", armatureData);

    Armature* armature = Armature::create("sparks");
    Bone* sparkBone = armature->getBone("b");
    // Switching to display 0 builds the particle system from the named file.
    sparkBone->changeDisplayWithIndex(0, false);
    auto* system = dynamic_cast<reef::ParticleSystemQuad*>(sparkBone->getDisplayRenderNode());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(sparkBone->getDisplayRenderNodeType(), CS_DISPLAY_PARTICLE);
    // The system is kept out of the armature's children.
    EXPECT_FALSE(armature->getChildren().contains(system));

    // Marking the transform dirty makes the update recompute the bone and pass its position and
    // scale to the system.
    sparkBone->setTransformDirty(true);
    armature->update(1.0f / 60.0f);
    EXPECT_NEAR(system->getPositionX(), 12.0f, 1e-4);
    EXPECT_NEAR(system->getPositionY(), -3.0f, 1e-4);
    EXPECT_NEAR(system->getScaleX(), 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(system->getRotation(), 0.0f);

    // A file outside the search paths builds nothing and leaves the entry empty.
    display->displayName = test::scratchDir() + "missing.plist";
    Armature* none = Armature::create("sparks");
    none->getBone("b")->changeDisplayWithIndex(0, false);
    EXPECT_EQ(none->getBone("b")->getDisplayRenderNode(), nullptr);

    // Autoreleased objects are drained before the registry is destroyed.
    reef::PoolManager::getInstance()->getCurrentPool()->clear();
    test::resetRegistry();
}

}  // namespace
