// The platform view's surface: formats, size, and the framebuffer discard that needs its extension.
#include <gtest/gtest.h>

#include <vector>

#include "GlueTestSupport.h"
#include "renderer/GL.h"

namespace reef {
namespace {

// One recorded call to the discard entry point. The attachments are copied out of the caller's
// array.
struct DiscardCall {
    GLenum target;
    std::vector<GLenum> attachments;
};
std::vector<DiscardCall> s_discards;

// Put in place of the driver's entry point to capture what swapBuffers asks to discard.
void GL_APIENTRY recordDiscard(GLenum target, GLsizei count, const GLenum* attachments)
{
    s_discards.push_back(DiscardCall{target, std::vector<GLenum>(attachments, attachments + count)});
}

// convertAttrs runs first, so the formats read below come from the current context attributes.
TEST(PlatformViewTest, FormatsFollowTheContextAttributes)
{
    GLViewImpl::convertAttrs();
    EXPECT_EQ(GLViewImpl::getPixelFormat(), EAGLView::kColorFormatRGBA8);
    EXPECT_EQ(GLViewImpl::getDepthFormat(), 0x88F0u);  // depth 24, stencil 8
    EXPECT_EQ(EAGLView::convertPixelFormat("EAGLColorFormat565"), 0x8D62u);
    EXPECT_EQ(EAGLView::convertPixelFormat(EAGLView::kColorFormatRGBA8), 0x8058u);
    // An unknown name falls back to the same format as the RGBA8 name.
    EXPECT_EQ(EAGLView::convertPixelFormat("anything else"), 0x8058u);

    EAGLView* view = test::sharedEAGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getWidth(), static_cast<int>(test::kViewWidth));
    EXPECT_EQ(view->getHeight(), static_cast<int>(test::kViewHeight));
    EXPECT_TRUE(view->surfaceSize().equals(Size(test::kViewWidth, test::kViewHeight)));

    GLViewImpl* glView = GLViewImpl::createWithEAGLView(view);
    EXPECT_TRUE(glView->isOpenGLReady());
    EXPECT_FALSE(glView->isRetinaDisplay());
    EXPECT_EQ(glView->getResolutionPolicy(), ResolutionPolicy::UNSET);
    // With no policy set, the design size equals the frame size.
    EXPECT_TRUE(glView->getDesignResolutionSize().equals(glView->getFrameSize()));
}

TEST(PlatformViewTest, PresentingDiscardsDepthOnlyWhereTheExtensionExists)
{
    EAGLView* view = test::sharedEAGLView();
    ASSERT_NE(view, nullptr);
    // Saved so the driver's entry point can be restored, since GLExtensions is shared with every
    // later test.
    const auto driverDiscard = GLExtensions::discardFramebufferEXT;
    EXPECT_EQ(view->isDiscardFramebufferSupported(), driverDiscard != nullptr);

    s_discards.clear();
    GLExtensions::discardFramebufferEXT = &recordDiscard;
    view->swapBuffers();
    if (view->isDiscardFramebufferSupported()) {
        ASSERT_EQ(s_discards.size(), 1u);
        EXPECT_EQ(s_discards[0].target, static_cast<GLenum>(GL_FRAMEBUFFER));
        // Exactly one discard is made, for the framebuffer, naming only the depth attachment.
        EXPECT_EQ(s_discards[0].attachments, std::vector<GLenum>{GL_DEPTH_EXT});
    } else {
        EXPECT_TRUE(s_discards.empty());
    }

    // Without the entry point nothing is discarded and presenting still works.
    s_discards.clear();
    // With a null entry point, even a view that reports support must skip the discard.
    GLExtensions::discardFramebufferEXT = nullptr;
    view->swapBuffers();
    EXPECT_TRUE(s_discards.empty());
    GLExtensions::discardFramebufferEXT = driverDiscard;
}

}  // namespace
}  // namespace reef
