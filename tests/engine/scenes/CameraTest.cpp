// The camera: the projection it takes from the director, its view and view-projection matrices, and
// the depth of a transform in front of it.
#include <gtest/gtest.h>

#include "2d/Camera.h"
#include "base/Director.h"
#include "SceneTestSupport.h"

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

}  // namespace
}  // namespace reef
