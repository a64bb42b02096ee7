/*
 * A retained-pointer dialog: create and init give the layer a full-window size and an empty menu,
 * and setupStandardDialog or the setters then supply the background, labels and buttons. Each of
 * these is retained through replaceRetained and released in the destructor. onEnter does all the
 * layout around the window centre, adds the parts as children and plays the bounce. A button press
 * hands the button to the stored callback and then removes the popup.
 */
#include "handle/PopupLayer.h"

#include <new>

#include "2d/ActionInterval.h"
#include "2d/EventDispatcher.h"
#include "2d/LabelTTF.h"
#include "2d/Menu.h"
#include "2d/MenuItem.h"
#include "2d/ScaleTo.h"
#include "2d/Sprite.h"
#include "director/Director.h"
#include "renderer/Texture2D.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "handle/GameAssetConstants.h"
#include "ui/Scale9Sprite.h"

using namespace reef;

namespace {

// The texts of the standard look, already in UTF-8.
constexpr const char* kTitleText = "提示";
constexpr const char* kOkText = "确定";
constexpr const char* kCancelText = "取消";
constexpr const char* kDialogFontName = "Helvetica";
// The content label is narrowed by the X padding on both sides and shortened once by the Y padding
// (see onEnter).
constexpr int kStandardPaddingX = 60;
constexpr int kStandardPaddingY = 250;
// The title sits this far below the dialog's top edge (points).
constexpr float kTitleInset = 35.0f;
// Buttons sit a third of the dialog's height below its centre.
constexpr float kButtonDrop = 1.0f / 3.0f;
constexpr int kBackgroundZ = 0;
constexpr int kBackgroundTag = 0;

// The pop-in bounce: scales and seconds.
constexpr float kBounceScales[] = {0.0f, 1.05f, 0.95f, 1.0f};
constexpr float kBounceSeconds[] = {0.0f, 0.06f, 0.08f, 0.08f};

// Retains the new object, releases the old one; equal values change nothing.
template <class T>
void replaceRetained(T*& member, T* value)
{
    // Returning early on equal values also keeps a release from running on the object that is
    // about to be kept.
    if (member == value) {
        return;
    }
    if (value != nullptr) {
        value->retain();
    }
    if (member != nullptr) {
        member->release();
    }
    member = value;
}

}  // namespace

PopupLayer* PopupLayer::create()
{
    // Until autorelease the new layer has only its creation reference, so deleting it on a failed
    // init frees it.
    auto* layer = new (std::nothrow) PopupLayer();
    if (layer != nullptr && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

PopupLayer::~PopupLayer()
{
    // The callback target is not released here because it was never retained.
    REEF_SAFE_RELEASE(_menu);
    REEF_SAFE_RELEASE(_sprBackGround);
    REEF_SAFE_RELEASE(_s9BackGround);
    REEF_SAFE_RELEASE(_labelTitle);
    REEF_SAFE_RELEASE(_labelContentText);
}

bool PopupLayer::init()
{
    if (!Layer::init()) {
        return false;
    }
    // Positions made before onEnter, such as in addButton, are placeholders that onEnter replaces.
    setContentSize(Size(kWindowWidth, kWindowHeight));
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    // The menu is retained here and only added as a child in onEnter; addButton relies on it being
    // non-null.
    setMenuButton(menu);
    setTouchEnabled(true);
    return true;
}

void PopupLayer::setMenuButton(Menu* menu) { replaceRetained(_menu, menu); }
void PopupLayer::setSprBackGround(Sprite* sprite) { replaceRetained(_sprBackGround, sprite); }
void PopupLayer::setS9BackGround(ui::Scale9Sprite* sprite) { replaceRetained(_s9BackGround, sprite); }
void PopupLayer::setLabelTitle(LabelTTF* label) { replaceRetained(_labelTitle, label); }
void PopupLayer::setLabelContentText(LabelTTF* label) { replaceRetained(_labelContentText, label); }

bool PopupLayer::onTouchBegan(Touch* /*touch*/, Event* /*event*/)
{
    log("PopupLayer touch");
    return true;
}

void PopupLayer::setupStandardDialog()
{
    // The same image feeds both background kinds; onEnter uses one of them depending on whether
    // the content size is zero.
    const std::string background = assetPath("ui/btn_background.start");
    setSprBackGround(Sprite::create(background));
    setS9BackGround(ui::Scale9Sprite::create(background));
    setContentSize(Size(kStandardWidth, kStandardHeight));
    setTitle(kTitleText, kFontSize);
    setContentText("", kFontSize, kStandardPaddingX, kStandardPaddingY);
    const std::string button = assetPath("ui/button_n.start");
    addButton(button, button, kOkText, kTagOk);
    addButton(button, button, kCancelText, kTagCancel);
}

LabelTTF* PopupLayer::makeLabel(const std::string& text, float fontSize)
{
    return LabelTTF::create(text, kDialogFontName, fontSize, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
}

void PopupLayer::setTitle(const std::string& title, float fontSize) { setLabelTitle(makeLabel(title, fontSize)); }

void PopupLayer::setContentText(const std::string& text, float fontSize, int paddingX, int paddingY)
{
    setLabelContentText(makeLabel(text, fontSize));
    _contentPaddingX = paddingX;
    _contentPaddingY = paddingY;
}

bool PopupLayer::addButton(const std::string& normalImage, const std::string& selectedImage,
                           const std::string& title, int tag)
{
    MenuItemImage* item =
        MenuItemImage::create(normalImage, selectedImage, this, REEF_MENU_SELECTOR(PopupLayer::buttonCallback));
    if (item == nullptr) {
        log("PopupLayer: no button could be made of \"%s\"", normalImage.c_str());
        return false;
    }
    item->setTag(tag);
    item->setPosition(Vec2(kWindowWidth / 2.0f, kWindowHeight / 2.0f));
    LabelTTF* label = makeLabel(title, kFontSize);
    label->setColor(Color3B(255, 255, 255));
    const Size itemSize = item->getContentSize();
    label->setPosition(Vec2(itemSize.width / 2.0f, itemSize.height / 2.0f));
    item->addChild(label);
    _menu->addChild(item);
    return true;
}

void PopupLayer::setCallbackFunc(Ref* target, SEL_CallFuncN callback)
{
    _callbackListener = target;
    _callback = callback;
}

void PopupLayer::buttonCallback(Ref* sender)
{
    // A sender that is not a Node reaches the callback as null.
    auto* node = dynamic_cast<Node*>(sender);
    // The callback may drop the last other reference to this popup.
    retain();
    if (_callback != nullptr && _callbackListener != nullptr) {
        (_callbackListener->*_callback)(node);
    }
    // The popup removes itself after every button, whatever its tag.
    removeFromParentAndCleanup(true);
    release();
}

void PopupLayer::onEnter()
{
    Layer::onEnter();

    // Everything under the popup is out of reach while it is shown.
    Sprite* blocker = Sprite::create();
    blocker->setAnchorPoint(Vec2::ZERO);
    blocker->setTextureRect(Rect(0.0f, 0.0f, kWindowWidth, kWindowHeight));
    blocker->setOpacity(0);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    // The blocker covers the window and swallows every touch that reaches it, so nothing below it
    // receives touches.
    _director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, blocker);
    addChild(blocker, kBackgroundZ, kBackgroundTag);

    const Size window = _director->getWinSize();
    const Vec2 centre(window.width / 2.0f, window.height / 2.0f);

    Size dialog;
    // A zero content size means the plain sprite's texture gives the dialog size. Otherwise the
    // nine-slice background is stretched to the content size, for example 340 by 200 after
    // setupStandardDialog.
    if (getContentSize().equals(Size::ZERO)) {
        if (_sprBackGround != nullptr) {
            _sprBackGround->setPosition(centre);
            addChild(_sprBackGround, kBackgroundZ, kBackgroundTag);
            dialog = _sprBackGround->getTexture() != nullptr ? _sprBackGround->getTexture()->getContentSize() : Size();
        }
    } else if (_s9BackGround != nullptr) {
        _s9BackGround->setContentSize(getContentSize());
        _s9BackGround->setPosition(centre);
        addChild(_s9BackGround, kBackgroundZ, kBackgroundTag);
        dialog = getContentSize();
    } else {
        dialog = getContentSize();
    }

    addChild(_menu);
    const auto& buttons = _menu->getChildren();
    // With two buttons in a 340 by 200 dialog on a 1280 by 720 window, the x positions are 640 -
    // 170 + 340 / 3 ≈ 583.3 and about 696.7. Both buttons sit at y = 360 - 200 / 3 ≈ 293.3.
    const float count = static_cast<float>(buttons.size());
    float index = 1.0f;
    for (Node* button : buttons) {
        button->setPosition(Vec2(centre.x - dialog.width / 2.0f + dialog.width * index / (count + 1.0f),
                                 centre.y - dialog.height * kButtonDrop));
        index += 1.0f;
    }

    if (_labelTitle != nullptr) {
        // For a 200-point-high dialog the title sits 100 - 35 = 65 points above the centre.
        _labelTitle->setPosition(centre + Vec2(0.0f, dialog.height / 2.0f - kTitleInset));
        addChild(_labelTitle);
    }
    if (_labelContentText != nullptr) {
        _labelContentText->setPosition(centre);
        // For the standard 340-point width with X padding 60, the text is wrapped to 340 - 120 =
        // 220 points.
        _labelContentText->setDimensions(Size(dialog.width - 2.0f * static_cast<float>(_contentPaddingX),
                                              dialog.height - static_cast<float>(_contentPaddingY)));
        _labelContentText->setHorizontalAlignment(TextHAlignment::LEFT);
        addChild(_labelContentText);
    }

    // The first step lasts no time, so the popup starts invisible at scale 0 before growing.
    runAction(Sequence::create(ScaleTo::create(kBounceSeconds[0], kBounceScales[0]),
                               ScaleTo::create(kBounceSeconds[1], kBounceScales[1]),
                               ScaleTo::create(kBounceSeconds[2], kBounceScales[2]),
                               ScaleTo::create(kBounceSeconds[3], kBounceScales[3])));
}

void PopupLayer::onExit() { Layer::onExit(); }
