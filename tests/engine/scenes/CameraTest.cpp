// The camera: the projection it takes from the director, its view and view-projection matrices, the
// depth of a transform in front of it, and the scene rendering once per camera, the default one last.
#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "SceneTestSupport.h"
#include "director/Director.h"

namespace reef {
namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        director = test::sceneDirector();
        if (director == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
    }
    void TearDown() override
    {
        if (director != nullptr) {
            director->setProjection(Director::Projection::_2D);
        }
    }

    static void expectNear(const Mat4& actual, const Mat4& expected, float tolerance)
    {
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
        }
    }

    Director* director = nullptr;
};

TEST_F(CameraTest, FollowsTheDirectorsProjection)
{
    // 2D: orthographic over the window, at the origin; the view-projection is the director's projection.
    Camera* flat = Camera::create();
    EXPECT_EQ(flat->getCameraFlag(), 1);
    EXPECT_EQ(flat->getNearPlane(), -1024.0f);
    EXPECT_EQ(flat->getFarPlane(), 1024.0f);
    EXPECT_EQ(flat->getPosition3D(), Vec3(0, 0, 0));
    expectNear(flat->getViewProjectionMatrix(), director->getMatrix(Director::MATRIX_STACK_PROJECTION), 1e-6f);

    // 3D: at the eye above the window's centre looking down at it, which is the director's 3D matrix.
    director->setProjection(Director::Projection::_3D);
    Camera* deep = Camera::create();
    const float zEye = director->getZEye();
    EXPECT_EQ(deep->getPosition3D(), Vec3(test::kWindowWidth / 2.0f, test::kWindowHeight / 2.0f, zEye));
    EXPECT_NEAR(deep->getRotation3D().x, 0.0f, 1e-4f);
    EXPECT_NEAR(deep->getRotation3D().y, 0.0f, 1e-4f);
    expectNear(deep->getViewProjectionMatrix(), director->getMatrix(Director::MATRIX_STACK_PROJECTION), 1e-4f);

    // The window plane lies zEye in front of it.
    Mat4 atOrigin;
    EXPECT_NEAR(deep->getDepthInView(atOrigin), zEye, 1e-3f);
}

TEST_F(CameraTest, ViewFollowsMovesOnly)
{
    Camera* camera = Camera::create();
    const Mat4 first = camera->getViewProjectionMatrix();
    EXPECT_EQ(camera->getViewProjectionMatrix(), first);

    camera->setPosition(Vec2(10, 5));
    const Mat4& moved = camera->getViewMatrix();
    // The view undoes the camera's move.
    EXPECT_NEAR(moved.m[12], -10.0f, 1e-5f);
    EXPECT_NEAR(moved.m[13], -5.0f, 1e-5f);
    EXPECT_NE(camera->getViewProjectionMatrix(), first);

    // Looking from above at a point straight ahead turns nothing; looking sideways turns about Y.
    camera->setPosition3D(Vec3(0, 0, 100));
    camera->lookAt(Vec3(0, 0, 0));
    EXPECT_NEAR(camera->getRotation3D().y, 0.0f, 1e-4f);
    camera->lookAt(Vec3(-100, 0, 100));
    // asin loses precision next to a quarter turn.
    EXPECT_NEAR(camera->getRotation3D().y, 90.0f, 0.05f);
}

TEST_F(CameraTest, SceneListsItsCamerasOnceEntered)
{
    Scene* scene = Scene::create();
    ASSERT_NE(scene->getDefaultCamera(), nullptr);
    EXPECT_TRUE(scene->getCameras().empty());
    test::drawFrame(scene);
    ASSERT_EQ(scene->getCameras().size(), 1u);
    EXPECT_EQ(scene->getCameras()[0], scene->getDefaultCamera());

    // The default camera follows the director's projection changes.
    director->setProjection(Director::Projection::_3D);
    EXPECT_NEAR(scene->getDefaultCamera()->getPosition3D().z, director->getZEye(), 1e-4f);
    director->setProjection(Director::Projection::_2D);
    EXPECT_EQ(scene->getDefaultCamera()->getPosition3D(), Vec3(0, 0, 0));
    EXPECT_EQ(scene->getDefaultCamera()->getNearPlane(), -1024.0f);
}

TEST_F(CameraTest, SecondCameraRendersBeforeTheDefaultOne)
{
    // Red at x 10..30 and blue at 30..50. A second camera moved 20 to the left sees everything 20 further
    // right: its pass puts red over 30..50, which the default pass, drawn last, covers with blue. Both
    // layers carry the masks of both cameras.
    Scene* scene = Scene::create();
    LayerColor* red = LayerColor::createWithColor(Color4B(255, 0, 0, 255));
    red->setContentSize(Size(20, 20));
    red->setPosition(Vec2(10, 10));
    LayerColor* blue = LayerColor::createWithColor(Color4B(0, 0, 255, 255));
    blue->setContentSize(Size(20, 20));
    blue->setPosition(Vec2(30, 10));
    red->setCameraMask(1 | 2);
    blue->setCameraMask(1 | 2);
    scene->addChild(red);
    scene->addChild(blue);
    Camera* second = Camera::create();
    second->setCameraFlag(2);
    second->setPosition(Vec2(-20, 0));
    scene->addChild(second);
    test::drawFrame(scene);
    ASSERT_EQ(scene->getCameras().size(), 2u);

    EXPECT_EQ(test::pixel(20, 20), Color4B(255, 0, 0, 255));  // default pass only
    EXPECT_EQ(test::pixel(40, 20), Color4B(0, 0, 255, 255));  // both passes: the default one last
    EXPECT_EQ(test::pixel(60, 20), Color4B(0, 0, 255, 255));  // second pass only
    EXPECT_EQ(test::pixel(75, 20), Color4B(0, 0, 0, 0));

    // A node whose mask the second camera does not share is drawn by the default pass only.
    blue->setCameraMask(1);
    test::drawFrame();
    EXPECT_EQ(test::pixel(60, 20), Color4B(0, 0, 0, 0));
    EXPECT_EQ(test::pixel(40, 20), Color4B(0, 0, 255, 255));
    blue->setCameraMask(1 | 2);

    // An invisible camera is skipped entirely.
    second->setVisible(false);
    test::drawFrame();
    EXPECT_EQ(test::pixel(60, 20), Color4B(0, 0, 0, 0));
    EXPECT_EQ(test::pixel(40, 20), Color4B(0, 0, 255, 255));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);

    // A camera that leaves the scene leaves its list.
    second->removeFromParent();
    EXPECT_EQ(scene->getCameras().size(), 1u);
}

}  // namespace
}  // namespace reef
