// Sprites drawn headless from files, textures, frames and frame names (rotated, flipped and trimmed
// frames of every sheet format), their colours and texture coordinates, and the batch node: the same
// sprites batched render as they do alone, its atlas order, growth and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "director/Director.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/TextureCache.h"
#include "TexturesTestSupport.h"

namespace reef {
namespace {

const Color4B kWhite(255, 255, 255, 255);
const Color4B kClear(0, 0, 0, 0);

class SpriteTest : public ::testing::Test {
protected:
    // Every test starts from a fresh scene and a frame cache that holds exactly the four sheets,
    // all loaded onto the one `sheet` texture.
    void SetUp() override
    {
        director = test::texturesDirector();
        // Without a headless GL context the test is skipped before `frames` is set, which is why
        // TearDown checks it for null.
        if (director == nullptr) {
            GTEST_SKIP() << "no headless GL context";
        }
        ASSERT_FALSE(test::fixturesDir().empty());
        sheet = TextureCache::getInstance()->addImage(test::fixture("sheet.png"));
        ASSERT_NE(sheet, nullptr);
        frames = SpriteFrameCache::getInstance();
        // The cache keeps the first sheet that names a frame, so stale frames from an earlier test
        // are cleared before the sheets are read again.
        frames->removeSpriteFrames();
        for (const char* plist : {"sheet0.plist", "sheet1.plist", "sheet2.plist", "sheet3.plist"}) {
            frames->addSpriteFramesWithFile(test::fixture(plist), sheet);
        }
        scene = Scene::create();
    }
    void TearDown() override
    {
        // This is null only when SetUp skipped early; otherwise the shared cache is emptied so
        // later tests do not inherit these frames.
        if (frames != nullptr) {
            frames->removeSpriteFrames();
        }
    }

    // The four quadrant centres of the 20 x 10 pattern drawn with its lower-left corner at (x, y).
    void expectPattern(int x, int y, bool flipped, const std::string& what)
    {
        const Color4B left[2] = {test::kRed, test::kGreen};
        const Color4B right[2] = {test::kBlue, kWhite};
        // Row 0 samples 2 pixels above `y` and row 1 samples 7 above, each near the middle of a
        // 5-pixel band. Flipping swaps the left and right colours, for example red and blue in row
        // 0.
        for (int row = 0; row < 2; ++row) {
            const int py = y + 2 + row * 5;
            EXPECT_EQ(test::pixel(x + 5, py), flipped ? right[row] : left[row]) << what << " row " << row;
            EXPECT_EQ(test::pixel(x + 15, py), flipped ? left[row] : right[row]) << what << " row " << row;
        }
    }

    Director* director = nullptr;
    Texture2D* sheet = nullptr;
    SpriteFrameCache* frames = nullptr;
    Scene* scene = nullptr;
};

TEST_F(SpriteTest, FramesOfEverySheetFormatDrawUpright)
{
    struct Case {
        const char* frame;
        int insetX;  // where the pattern sits inside the sprite's box (trimmed frames are offset)
        int insetY;
        int flippedInsetX;
    };
    // The insets follow from a 20 x 10 rect trimmed out of 30 x 20 with offset (2, -3). x = (30 -
    // 20) / 2 + 2 = 7 and y = (20 - 10) / 2 - 3 = 2. Flipped in x the offset is subtracted
    // instead, giving 5 - 2 = 3.
    const Case cases[] = {
        {"f0_plain", 0, 0, 0}, {"f0_trim", 7, 2, 3}, {"f1_plain", 0, 0, 0}, {"f1_trim", 7, 2, 3},
        {"f2_plain", 0, 0, 0}, {"f2_rot", 0, 0, 0},  {"f2_trim", 7, 2, 3},  {"f3_plain", 0, 0, 0},
        {"f3_rot", 0, 0, 0},   {"f3_trim", 7, 2, 3}, {"f3_alias", 0, 0, 0},
    };
    Sprite* shown = nullptr;
    for (const Case& c : cases) {
        for (bool flipped : {false, true}) {
            // Only one sprite is on screen at a time, so each pixel check sees just the current
            // case.
            if (shown != nullptr) {
                scene->removeChild(shown, true);
            }
            Sprite* sprite = Sprite::createWithSpriteFrameName(c.frame);
            ASSERT_NE(sprite, nullptr) << c.frame;
            sprite->setAnchorPoint(Vec2(0, 0));
            sprite->setPosition(Vec2(10, 10));
            sprite->setFlippedX(flipped);
            scene->addChild(sprite);
            shown = sprite;
            test::drawFrame(scene);
            const std::string what = std::string(c.frame) + (flipped ? " flipped" : "");
            expectPattern(10 + (flipped ? c.flippedInsetX : c.insetX), 10 + c.insetY, flipped, what);
            // (9, 9) lies just outside the lower-left corner of the box at (10, 10), so nothing
            // may spill past it.
            EXPECT_EQ(test::pixel(9, 9), kClear) << what;
        }
    }
}

TEST_F(SpriteTest, SpritesFromFilesTexturesAndFramesShowTheirRegion)
{
    Sprite* fromFile = Sprite::create(test::fixture("sheet.png"), Rect(0, 0, 20, 10));
    Sprite* fromTexture = Sprite::createWithTexture(sheet, Rect(64, 0, 20, 10));
    Sprite* turned = Sprite::createWithTexture(sheet, Rect(32, 0, 20, 10), true);
    Sprite* fromFrame = Sprite::createWithSpriteFrame(frames->getSpriteFrameByName("f1_plain"));
    Sprite* whole = Sprite::create(test::fixture("red.png"));
    // The sprites are 10 high and sit 12 apart, at y = 2, 14, 26 and 38, so their patterns never
    // touch.
    int y = 2;
    for (Sprite* sprite : {fromFile, fromTexture, turned, fromFrame}) {
        ASSERT_NE(sprite, nullptr);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(Vec2(4, static_cast<float>(y)));
        scene->addChild(sprite);
        y += 12;
    }
    ASSERT_NE(whole, nullptr);
    whole->setPosition(Vec2(60, 30));  // anchored at its centre
    scene->addChild(whole);
    test::drawFrame(scene);
    for (int i = 0; i < 4; ++i) {
        expectPattern(4, 2 + 12 * i, false, "sprite " + std::to_string(i));
    }
    // The two red samples lie inside the image around its centre at (60, 30), and (51, 30) lies to
    // the left of it.
    EXPECT_EQ(test::pixel(52, 22), test::kRed);
    EXPECT_EQ(test::pixel(67, 37), test::kRed);
    EXPECT_EQ(test::pixel(51, 30), kClear);
    // Each failing source, whether a missing file, an unknown frame name or a null texture, yields
    // null rather than an empty sprite.
    EXPECT_EQ(Sprite::create(test::fixture("missing.png")), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(Sprite::createWithTexture(nullptr), nullptr);
}

TEST_F(SpriteTest, PremultipliedColoursAndOpacity)
{
    Sprite* half = Sprite::create(test::fixture("half.png"));
    ASSERT_NE(half, nullptr);
    EXPECT_TRUE(half->getTexture()->hasPremultipliedAlpha());
    EXPECT_EQ(half->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    half->setPosition(Vec2(20, 20));
    scene->addChild(half);
    test::drawFrame(scene);
    // (200, 100, 50) at alpha 128 over nothing: the premultiplied colour itself.
    EXPECT_TRUE(test::near(test::pixel(20, 20), Color4B(100, 50, 25, 128), 2)) << ::testing::PrintToString(test::pixel(20, 20));

    // With premultiplied alpha the quad colour is scaled by opacity / 255. 200 * 128 / 255 is
    // about 100, 100 gives 50 and 50 gives 25.
    half->setColor(Color3B(200, 100, 50));
    half->setOpacity(128);
    const Color4B quad = half->getQuad().tl.colors;
    EXPECT_EQ(quad, Color4B(100, 50, 25, 128));
}

TEST_F(SpriteTest, TextureCoordinatesAndTrimmedOffsets)
{
    Sprite* sprite = Sprite::createWithTexture(sheet, Rect(10, 20, 30, 40));
    const V3F_C4B_T2F_Quad& q = sprite->getQuad();
    // These values fit a sheet 128 wide and 64 high. u runs from 10 / 128 = 0.078125 to 40 / 128 =
    // 0.3125, and v from 20 / 64 = 0.3125 to 60 / 64 = 0.9375.
    EXPECT_FLOAT_EQ(q.bl.texCoords.u, 0.078125f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 0.3125f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.3125f);
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, 0.9375f);
    // A rotated region lies on its side, so its height runs along u and its width along v. tl.u is
    // (10 + 40) / 128 = 0.390625 and br.v is (20 + 30) / 64 = 0.78125.
    Sprite* rotated = Sprite::createWithTexture(sheet, Rect(10, 20, 30, 40), true);
    const V3F_C4B_T2F_Quad& r = rotated->getQuad();
    EXPECT_FLOAT_EQ(r.bl.texCoords.u, 0.078125f);
    EXPECT_FLOAT_EQ(r.tl.texCoords.u, 0.390625f);
    EXPECT_FLOAT_EQ(r.bl.texCoords.v, 0.3125f);
    EXPECT_FLOAT_EQ(r.br.texCoords.v, 0.78125f);

    SpriteFrame* trimmed = SpriteFrame::createWithTexture(sheet, Rect(0, 0, 50, 40), false, Vec2(2, -3), Size(60, 60));
    Sprite* trim = Sprite::createWithSpriteFrame(trimmed);
    // The content size is the original size, not the trimmed rect. The offset position is ((60 -
    // 50) / 2 + 2, (60 - 40) / 2 - 3) = (7, 7).
    EXPECT_TRUE(trim->getContentSize().equals(Size(60, 60)));
    EXPECT_TRUE(trim->getOffsetPosition().equals(Vec2(7, 7)));
    trim->setFlippedX(true);
    // Flipping in x mirrors only the x offset: (60 - 50) / 2 - 2 = 3.
    EXPECT_TRUE(trim->getOffsetPosition().equals(Vec2(3, 7)));
    EXPECT_TRUE(trim->isFrameDisplayed(trimmed));

    SpriteFrame* a = trim->getSpriteFrame();
    // Each call builds a new frame, so two calls never return the same pointer, though both
    // describe the same rect.
    EXPECT_NE(a, trim->getSpriteFrame());
    EXPECT_TRUE(a->getRect().equals(Rect(0, 0, 50, 40)));

    // A plain sprite shows the built-in white texture, made once.
    Sprite* blank = Sprite::create();
    ASSERT_NE(blank, nullptr);
    // A sprite made with no source has zero size and a centre anchor.
    EXPECT_TRUE(blank->getContentSize().equals(Size::ZERO));
    EXPECT_TRUE(blank->getAnchorPoint().equals(Vec2(0.5f, 0.5f)));
    EXPECT_EQ(blank->getTexture(), TextureCache::getInstance()->getTextureForKey(Sprite::WHITE_TEXTURE_KEY));
    // A second blank sprite gets the texture stored under the same key rather than a new one.
    EXPECT_EQ(Sprite::create()->getTexture(), blank->getTexture());

    // One frame of a cached animation; unknown names and indices change nothing.
    Vector<SpriteFrame*> list;
    list.pushBack(frames->getSpriteFrameByName("f0_plain"));
    list.pushBack(frames->getSpriteFrameByName("f0_trim"));
    AnimationCache::getInstance()->addAnimation(Animation::createWithSpriteFrames(list, 0.1f), "pair");
    // Index 1 of "pair" is the second frame, f0_trim.
    blank->setDisplayFrameWithAnimationName("pair", 1);
    EXPECT_TRUE(blank->isFrameDisplayed(frames->getSpriteFrameByName("f0_trim")));
    // Index 2 is past the end of the two-frame animation and "none" is not cached, so neither call
    // changes the frame.
    blank->setDisplayFrameWithAnimationName("pair", 2);
    blank->setDisplayFrameWithAnimationName("none", 0);
    EXPECT_TRUE(blank->isFrameDisplayed(frames->getSpriteFrameByName("f0_trim")));
    AnimationCache::destroyInstance();
}

// Sprites of one sheet in a mix of frames, flips, scales, rotations and a child, added to parent.
std::vector<Sprite*> makeSpriteSet(Node* parent)
{
    std::vector<Sprite*> made;
    const char* names[] = {"f2_plain", "f2_rot", "f3_trim", "f1_plain", "f3_rot"};
    for (int i = 0; i < 5; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(names[i]);
        sprite->setAnchorPoint(Vec2(0, 0));
        // Columns fall at x = 4, 34 and 64 (i % 3) and rows at y = 4 and 26 (i / 3). The local z
        // of 5 - i puts earlier sprites in front.
        sprite->setPosition(Vec2(static_cast<float>(4 + 30 * (i % 3)), static_cast<float>(4 + 22 * (i / 3))));
        parent->addChild(sprite, 5 - i);
        made.push_back(sprite);
    }
    made[1]->setFlippedX(true);
    made[3]->setScale(2.0f);
    // The rotated sprite is moved after rotating so that its turned box stays on screen.
    made[4]->setRotation(90.0f);
    made[4]->setPosition(Vec2(60, 50));
    Sprite* child = Sprite::createWithSpriteFrameName("f0_plain");
    child->setAnchorPoint(Vec2(0, 0));
    child->setPosition(Vec2(4, 4));
    // At z -1 the child draws behind made[0] but still belongs to it, so a batch must place it
    // before its parent.
    made[0]->addChild(child, -1);
    return made;
}

TEST_F(SpriteTest, ABatchDrawsLikeTheSpritesAlone)
{
    // The reference image is the same set drawn as plain children of the scene.
    makeSpriteSet(scene);
    test::drawFrame(scene);
    const std::vector<uint8_t> alone = test::readWindow();

    Scene* batched = Scene::create();
    // A requested capacity of 0 still yields a usable atlas; see the growth test for the capacity
    // it gets.
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    batched->addChild(batch);
    makeSpriteSet(batch);
    test::drawFrame(batched);
    const std::vector<uint8_t> together = test::readWindow();
    // Six quads means five sprites plus made[0]'s child, which the batch also takes in.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 6);

    size_t differing = 0;
    // Pixels are compared as 4-byte groups, so any difference in any channel counts once per
    // pixel.
    for (size_t i = 0; i < alone.size(); i += 4) {
        differing += std::equal(alone.begin() + i, alone.begin() + i + 4, together.begin() + i) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0u);
    expectPattern(4, 4, false, "batched f2_plain");
}

TEST_F(SpriteTest, BatchOrderFollowsTheSceneGraph)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    scene->addChild(batch);
    auto make = [&] { return Sprite::createWithSpriteFrameName("f0_plain"); };
    Sprite* a = make();
    Sprite* b = make();
    Sprite* c = make();
    for (Sprite* s : {a, b, c}) {
        // removeAllChildrenWithCleanup would otherwise drop the last reference, and these sprites
        // are added again later.
        s->retain();  // they leave the batch and come back below
    }
    batch->addChild(a, 2);
    batch->addChild(b, -1);
    batch->addChild(c, 0);
    test::drawFrame(scene);
    // Descendants are ordered by local z: b (-1), then c (0), then a (2). Atlas indices match
    // those positions.
    ASSERT_EQ(batch->getDescendants(), (std::vector<Sprite*>{b, c, a}));
    for (ssize_t i = 0; i < 3; ++i) {
        EXPECT_EQ(batch->getDescendants()[static_cast<size_t>(i)]->getAtlasIndex(), i);
    }

    // A parent follows its negative children and precedes the others.
    Sprite* p = make();
    Sprite* q = make();
    Sprite* r = make();
    // r is removed from p with cleanup below and then released at the end, so it needs its own
    // reference.
    r->retain();
    p->addChild(q, -1);
    p->addChild(r, 1);
    // Emptying the batch frees every quad and detaches each sprite, resetting its index to
    // INDEX_NOT_INITIALIZED.
    batch->removeAllChildrenWithCleanup(true);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0);
    EXPECT_EQ(a->getBatchNode(), nullptr);
    EXPECT_EQ(a->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    batch->addChild(p);
    test::drawFrame();
    // q (z -1) comes before its parent p and r (z 1) after it, as the comment above describes.
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{q, p, r}));
    p->removeChild(r, true);
    test::drawFrame();
    EXPECT_EQ(batch->getDescendants(), (std::vector<Sprite*>{q, p}));
    EXPECT_EQ(r->getBatchNode(), nullptr);

    // Removing the first of three moves the others down.
    batch->removeAllChildrenWithCleanup(true);
    for (Sprite* s : {a, b, c}) {
        batch->addChild(s);
    }
    test::drawFrame();
    batch->removeChild(a, true);
    EXPECT_EQ(a->getAtlasIndex(), Sprite::INDEX_NOT_INITIALIZED);
    EXPECT_EQ(a->getBatchNode(), nullptr);
    // After a at index 0 goes, b and c shift down from 1 and 2 to 0 and 1.
    EXPECT_EQ(b->getAtlasIndex(), 0);
    EXPECT_EQ(c->getAtlasIndex(), 1);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2);
    for (Sprite* s : {a, b, c, r}) {
        s->release();
    }
}

TEST_F(SpriteTest, BatchGrowsRefusesOtherNodesAndHidesInvisibleSprites)
{
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(sheet, 0);
    scene->addChild(batch);
    // A requested capacity of 0 yields 29, which holds until the 30th sprite (i == 29) makes the
    // atlas grow to 40.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29);
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 30; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName("f0_plain");
        s->setAnchorPoint(Vec2(0, 0));
        // Five columns sit 19 apart and each row is 10 high. The 23rd sprite (i = 22) lands at (19
        // * 2, 10 * 4) = (38, 40).
        s->setPosition(Vec2(static_cast<float>(19 * (i % 5)), static_cast<float>(10 * (i / 5))));
        batch->addChild(s);
        sprites.push_back(s);
        EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), i < 29 ? 29 : 40);
    }
    test::drawFrame(scene);
    expectPattern(0, 0, false, "first of thirty");
    expectPattern(38, 40, false, "the 23rd");

    // Only sprites go into a batch.
    Node* plain = Node::create();
    batch->addChild(plain);
    // A plain node is refused: it gets no parent and the child count stays at 30.
    EXPECT_EQ(plain->getParent(), nullptr);
    EXPECT_EQ(batch->getChildrenCount(), 30);

    // An invisible sprite collapses with its sprite children.
    Sprite* child = Sprite::createWithSpriteFrameName("f0_plain");
    sprites[0]->addChild(child);
    sprites[0]->setVisible(false);
    test::drawFrame();
    for (Sprite* s : {sprites[0], child}) {
        // A hidden sprite keeps its atlas slot, but its quad and those of its child are zeroed, so
        // nothing is drawn there.
        const V3F_C4B_T2F_Quad& q = batch->getTextureAtlas()->getQuads()[s->getAtlasIndex()];
        EXPECT_TRUE(q.tr.vertices == Vec3(0, 0, 0));
    }
    // (5, 2) lies inside sprites[0], which is now hidden, and no other sprite covers that point.
    EXPECT_EQ(test::pixel(5, 2), kClear);
}

TEST_F(SpriteTest, AnEmptyBatchSubmitsNothing)
{
    SpriteBatchNode* batch = SpriteBatchNode::create(test::fixture("sheet.png"), 4);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(SpriteBatchNode::create(test::fixture("missing.png"), 4), nullptr);
    scene->addChild(batch);
    test::drawFrame(scene);
    // An empty batch issues no draw, while one sprite makes a single batch.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 0);
    batch->addChild(Sprite::createWithSpriteFrameName("f0_plain"));
    test::drawFrame();
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}

// A sprite whose draw reads the director's model-view, as custom drawing code may.
class StackReadingSprite : public Sprite {
public:
    static StackReadingSprite* create(Texture2D* texture)
    {
        auto* sprite = new StackReadingSprite();
        // Built like the engine's own create functions: the sprite is autoreleased, so the caller
        // must add it to a parent or retain it.
        sprite->initWithTexture(texture);
        sprite->autorelease();
        return sprite;
    }
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override
    {
        // The matrix is read from the director's stack just before the normal draw, so `seen`
        // holds whatever the visit left there.
        seen = Director::getInstance()->getMatrix(Director::MATRIX_STACK_MODELVIEW);
        Sprite::draw(renderer, transform, flags);
    }
    Mat4 seen;
};

TEST_F(SpriteTest, DrawsThatReadTheMatrixStackSeeTheirOwnModelView)
{
    // Plain sprites leave the stack alone while they are visited; a subclass, a sprite with children
    // and those children must still find their own model-view on it.
    StackReadingSprite* reader = StackReadingSprite::create(sheet);
    reader->setPosition(30, 20);
    Sprite* parent = Sprite::createWithTexture(sheet);
    parent->setPosition(60, 40);
    StackReadingSprite* child = StackReadingSprite::create(sheet);
    child->setPosition(5, 7);
    parent->addChild(child);
    Sprite* plain = Sprite::createWithTexture(sheet);
    plain->setPosition(90, 10);
    scene->addChild(plain);
    scene->addChild(reader);
    scene->addChild(parent);
    const Mat4 before = director->getMatrix(Director::MATRIX_STACK_MODELVIEW);

    test::drawFrame(scene);

    EXPECT_EQ(reader->seen, reader->getModelViewTransform());
    EXPECT_EQ(child->seen, child->getModelViewTransform());
    // The child must see its own transform, not its parent's, which shows the stack was updated
    // for the child too.
    EXPECT_NE(child->seen, parent->getModelViewTransform());
    // The stack must be back where it started once the frame has been drawn.
    EXPECT_EQ(director->getMatrix(Director::MATRIX_STACK_MODELVIEW), before);
    // All four sprites use `sheet`, and the test expects them drawn in one batch even though two
    // of them read the stack.
    EXPECT_EQ(director->getRenderer()->getDrawnBatches(), 1);
}

}  // namespace
}  // namespace reef
