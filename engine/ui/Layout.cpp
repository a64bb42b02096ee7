/*
 * Implements a container widget that positions its children through a layout manager picked by
 * type. It can clip its children with a stencil shape or a scissor rectangle, draws an optional
 * background image and a solid or gradient color as protected children, and moves directional
 * focus among its children. Adding or removing children, changing type and changing size all set
 * _doLayoutDirty, and visit runs adaptRenderers and doLayout before drawing, so layout work
 * happens at most once per visit. The scissor rectangle is cached and intersected with the nearest
 * clipping ancestor layout. Focus searches move up and down nested layouts, with _isFocusPassing
 * marking the layout the search has been handed to.
 */
#include "ui/Layout.h"

#include <cmath>
#include <limits>
#include <new>

#include "2d/DrawNode.h"
#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "director/Director.h"
#include "platform/GLView.h"
#include "renderer/Renderer.h"
#include "ui/LinearHorizontalLayoutManager.h"
#include "ui/LinearLayoutParameter.h"
#include "ui/LinearVerticalLayoutManager.h"
#include "ui/RelativeLayoutManager.h"
#include "ui/RelativeLayoutParameter.h"
#include "ui/Scale9Sprite.h"

namespace reef {
namespace ui {

namespace {

// Both background renderers sit at negative z-orders, the color below the image.
constexpr int kBackGroundColorZOrder = -2;
constexpr int kBackGroundImageZOrder = -1;
// Start value for the nearest-distance searches; its negation starts the farthest searches, so any
// real distance replaces it.
constexpr float kLargestDistance = std::numeric_limits<float>::max();

}  // namespace

Layout::Layout() = default;

// Balances the retain taken when stencil clipping was enabled.
Layout::~Layout() { REEF_SAFE_RELEASE(_clippingStencil); }

Layout* Layout::create()
{
    auto* layout = new (std::nothrow) Layout();
    if (layout != nullptr && layout->init()) {
        layout->autorelease();
        return layout;
    }
    delete layout;
    return nullptr;
}

bool Layout::init()
{
    if (!Widget::init()) {
        return false;
    }
    // A layout keeps the size it is given instead of following its content.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The default focus chooser picks the nearest child; findProperSearchingFunctor may swap it
    // for the farthest one.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

void Layout::onEnter()
{
    Widget::onEnter();
    // The stencil node is not a child, so it is told of entering and leaving by hand.
    if (_clippingStencil != nullptr) {
        _clippingStencil->onEnter();
    }
    // Both caches are marked stale so the first visit after entering recomputes the clip and the
    // layout.
    _clippingRectDirty = true;
    _doLayoutDirty = true;
}

void Layout::onExit()
{
    Widget::onExit();
    if (_clippingStencil != nullptr) {
        _clippingStencil->onExit();
    }
}

// ---- children ----

void Layout::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getTag()); }

void Layout::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getTag()); }

void Layout::addChild(Node* child, int localZOrder, int tag)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        // The parameter is supplied before the child joins, so the manager finds the parameter
        // kind it expects.
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, localZOrder, tag);
    _doLayoutDirty = true;
}

void Layout::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        supplyTheLayoutParameterLackToChild(widget);
    }
    Widget::addChild(child, localZOrder, name);
    _doLayoutDirty = true;
}

void Layout::removeChild(Node* child, bool cleanup)
{
    Widget::removeChild(child, cleanup);
    _doLayoutDirty = true;
}

void Layout::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Layout::removeAllChildrenWithCleanup(bool cleanup)
{
    Widget::removeAllChildrenWithCleanup(cleanup);
    _doLayoutDirty = true;
}

// ---- layout ----

void Layout::supplyTheLayoutParameterLackToChild(Widget* child)
{
    if (child == nullptr) {
        return;
    }
    switch (_layoutType) {
    case Type::VERTICAL:
    case Type::HORIZONTAL:
        // A missing parameter, or one of the wrong kind, is replaced; a matching one is kept with
        // its settings.
        if (dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter()) == nullptr) {
            child->setLayoutParameter(LinearLayoutParameter::create());
        }
        break;
    case Type::RELATIVE:
        if (dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter()) == nullptr) {
            child->setLayoutParameter(RelativeLayoutParameter::create());
        }
        break;
    // Absolute placement needs no parameter, so children keep whatever they have.
    case Type::ABSOLUTE:
        break;
    }
}

void Layout::setLayoutType(Type type)
{
    _layoutType = type;
    // Children already present get parameters for the new type; nothing skips this when the type
    // is unchanged.
    for (Node* child : _children) {
        if (auto* widget = dynamic_cast<Widget*>(child)) {
            supplyTheLayoutParameterLackToChild(widget);
        }
    }
    _doLayoutDirty = true;
}

void Layout::forceDoLayout()
{
    // The flag is set first because doLayout returns at once when it is clear.
    _doLayoutDirty = true;
    doLayout();
}

void Layout::doLayout()
{
    if (!_doLayoutDirty) {
        return;
    }
    // Children are sorted first so the manager walks them in z-order.
    sortAllChildren();
    // An absolute layout has no manager and leaves child positions alone, yet the flag is still
    // cleared.
    if (LayoutManager* manager = createLayoutManager()) {
        manager->doLayout(this);
    }
    _doLayoutDirty = false;
}

LayoutManager* Layout::createLayoutManager()
{
    switch (_layoutType) {
    case Type::VERTICAL:
        // A new manager is created on each call.
        return LinearVerticalLayoutManager::create();
    case Type::HORIZONTAL:
        return LinearHorizontalLayoutManager::create();
    case Type::RELATIVE:
        return RelativeLayoutManager::create();
    case Type::ABSOLUTE:
        break;
    }
    return nullptr;
}

void Layout::onSizeChanged()
{
    Widget::onSizeChanged();
    // The stencil shape and every background piece follow the new content size at once, while
    // layout and clip are left to the next visit.
    setStencilClippingSize();
    _doLayoutDirty = true;
    _clippingRectDirty = true;
    if (_backGroundImage != nullptr) {
        _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
        if (_backGroundScale9Enabled) {
            _backGroundImage->setPreferredSize(_contentSize);
        }
    }
    if (_colorRender != nullptr) {
        _colorRender->setContentSize(_contentSize);
    }
    if (_gradientRender != nullptr) {
        _gradientRender->setContentSize(_contentSize);
    }
}

// ---- clipping ----

void Layout::setClippingEnabled(bool enabled)
{
    // The flag is stored for both clipping types, but only stencil clipping builds or frees a
    // node.
    if (enabled == _clippingEnabled) {
        return;
    }
    _clippingEnabled = enabled;
    if (_clippingType != ClippingType::STENCIL) {
        return;
    }
    if (enabled) {
        _clippingStencil = DrawNode::create();
        // onEnter is called only while running, which keeps enter and exit balanced with onEnter
        // and onExit above.
        if (_running) {
            _clippingStencil->onEnter();
        }
        // Retained so the node outlives its autorelease; disabling or the destructor releases it.
        _clippingStencil->retain();
        setStencilClippingSize();
    } else {
        if (_running) {
            _clippingStencil->onExit();
        }
        REEF_SAFE_RELEASE_NULL(_clippingStencil);
    }
}

void Layout::setClippingType(ClippingType type)
{
    if (type == _clippingType) {
        return;
    }
    const bool clipping = _clippingEnabled;
    // Disabling under the old type first frees the stencil node if the old type was stencil;
    // re-enabling under the new type restores the enabled flag.
    setClippingEnabled(false);
    _clippingType = type;
    setClippingEnabled(clipping);
}

void Layout::setStencilClippingSize()
{
    if (!_clippingEnabled || _clippingType != ClippingType::STENCIL || _clippingStencil == nullptr) {
        return;
    }
    // Corners of the content rectangle in local coordinates, starting at the origin and going
    // counterclockwise.
    const Vec2 corners[] = {Vec2::ZERO, Vec2(_contentSize.width, 0.0f),
                            Vec2(_contentSize.width, _contentSize.height), Vec2(0.0f, _contentSize.height)};
    const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
    // Cleared first so a resize replaces the shape instead of adding a second one.
    _clippingStencil->clear();
    _clippingStencil->drawPolygon(corners, 4, green, 0.0f, green);
}

const Rect& Layout::getClippingRect()
{
    if (!_clippingRectDirty) {
        return _clippingRect;
    }
    const Vec2 worldPos = convertToWorldSpace(Vec2::ZERO);
    const AffineTransform t = getNodeToWorldAffineTransform();
    // The size uses only the a and d entries of the transform. Example: 200x100 content with a =
    // 0.5 and d = 2 gives a 100x200 scissor.
    const float scissorWidth = _contentSize.width * t.a;
    const float scissorHeight = _contentSize.height * t.d;

    // Walks up through ancestor layouts to the nearest one with clipping on; a non-layout ancestor
    // ends the walk.
    for (Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        auto* layout = dynamic_cast<Layout*>(parent);
        if (layout == nullptr) {
            break;
        }
        if (layout->isClippingEnabled()) {
            _clippingParent = layout;
            break;
        }
    }

    // Clips against the parent's own, possibly clipped, rectangle. Example: parent clip
    // (0,0,100,100), worldPos (80,10), scissor 50x50 and anchor zero give rightOffset 130 - 100 =
    // 30, so width becomes 20 and the rectangle is (80,10,20,50).
    if (_clippingParent != nullptr) {
        const Rect p = _clippingParent->getClippingRect();
        float x = worldPos.x - scissorWidth * _anchorPoint.x;
        float y = worldPos.y - scissorHeight * _anchorPoint.y;
        float width = scissorWidth;
        float height = scissorHeight;
        const float leftOffset = worldPos.x - p.origin.x;
        if (leftOffset < 0.0f) {
            x = p.origin.x;
            width += leftOffset;
        }
        const float rightOffset = (worldPos.x + scissorWidth) - (p.origin.x + p.size.width);
        if (rightOffset > 0.0f) {
            width -= rightOffset;
        }
        const float topOffset = (worldPos.y + scissorHeight) - (p.origin.y + p.size.height);
        if (topOffset > 0.0f) {
            height = scissorHeight - topOffset;
        }
        const float bottomOffset = worldPos.y - p.origin.y;
        if (bottomOffset < 0.0f) {
            y = p.origin.y;
            height += bottomOffset;
        }
        // A rectangle wholly outside the parent's clip ends with zero width or height rather than
        // a negative one.
        _clippingRect = Rect(x, y, std::max(width, 0.0f), std::max(height, 0.0f));
    } else {
        _clippingRect = Rect(worldPos.x - scissorWidth * _anchorPoint.x, worldPos.y - scissorHeight * _anchorPoint.y,
                             scissorWidth, scissorHeight);
    }
    _clippingRectDirty = false;
    return _clippingRect;
}

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // An invisible layout neither adapts its renderers nor lays out its children.
    if (!_visible) {
        return;
    }
    adaptRenderers();
    // Layout runs before any drawing so children are placed for this frame.
    doLayout();
    if (!_clippingEnabled) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    switch (_clippingType) {
    case ClippingType::STENCIL:
        stencilClippingVisit(renderer, parentTransform, parentFlags);
        break;
    case ClippingType::SCISSOR:
        scissorClippingVisit(renderer, parentTransform, parentFlags);
        break;
    }
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    _director->pushMatrix(Director::MATRIX_STACK_MODELVIEW);
    _director->loadMatrix(Director::MATRIX_STACK_MODELVIEW, _modelViewTransform);

    // The group command gathers the commands that follow into one render queue, so stencil setup,
    // children and stencil teardown run together in this order.
    _groupCommand.init(_globalZOrder);
    renderer->addCommand(&_groupCommand);
    renderer->pushGroup(_groupCommand.getRenderQueueID());

    _beforeVisitCmdStencil.init(_globalZOrder);
    // These lambdas run when the renderer executes the commands, not during this visit.
    _beforeVisitCmdStencil.func = [this]() { _stencilLayer.begin(false); };
    renderer->addCommand(&_beforeVisitCmdStencil);

    // The stencil shape is drawn between begin and test, so it marks the area the children are
    // later tested against.
    _clippingStencil->visit(renderer, _modelViewTransform, flags);

    _afterDrawStencilCmd.init(_globalZOrder);
    _afterDrawStencilCmd.func = [this]() { _stencilLayer.test(); };
    renderer->addCommand(&_afterDrawStencilCmd);

    sortAllChildren();
    sortAllProtectedChildren();
    ssize_t i = 0;
    ssize_t j = 0;
    // Draw order: regular children with negative z, then protected children with negative z (the
    // backgrounds), then the layout's own draw, then the remaining protected children, then the
    // remaining regular children.
    for (; i < _children.size() && _children.at(i)->getLocalZOrder() < 0; ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }
    for (; j < _protectedChildren.size() && _protectedChildren.at(j)->getLocalZOrder() < 0; ++j) {
        _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    }
    draw(renderer, _modelViewTransform, flags);
    for (; j < _protectedChildren.size(); ++j) {
        _protectedChildren.at(j)->visit(renderer, _modelViewTransform, flags);
    }
    for (; i < _children.size(); ++i) {
        _children.at(i)->visit(renderer, _modelViewTransform, flags);
    }

    _afterVisitCmdStencil.init(_globalZOrder);
    _afterVisitCmdStencil.func = [this]() { _stencilLayer.end(); };
    renderer->addCommand(&_afterVisitCmdStencil);

    renderer->popGroup();
    _director->popMatrix(Director::MATRIX_STACK_MODELVIEW);
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // The layout or any ancestor may have moved, scaled or turned since the last frame: the clip is
    // worked out again from this frame's transforms.
    _clippingRectDirty = true;
    // The scissor rectangle is read inside the command when the renderer runs it, not while the
    // tree is visited.
    _beforeVisitCmdScissor.init(_globalZOrder);
    _beforeVisitCmdScissor.func = [this]() { onBeforeVisitScissor(); };
    renderer->addCommand(&_beforeVisitCmdScissor);

    ProtectedNode::visit(renderer, parentTransform, parentFlags);

    _afterVisitCmdScissor.init(_globalZOrder);
    _afterVisitCmdScissor.func = [this]() { onAfterVisitScissor(); };
    renderer->addCommand(&_afterVisitCmdScissor);
}

void Layout::onBeforeVisitScissor()
{
    // May recurse into the getClippingRect of ancestor layouts.
    const Rect clip = getClippingRect();
    glEnable(GL_SCISSOR_TEST);
    _director->getOpenGLView()->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
}

void Layout::onAfterVisitScissor() { glDisable(GL_SCISSOR_TEST); }

// ---- background ----

void Layout::addBackGroundImage()
{
    _backGroundImage = Scale9Sprite::create();
    _backGroundImage->setScale9Enabled(false);
    // Added as a protected child at the background image z-order, so it is kept apart from the
    // regular children.
    addProtectedChild(_backGroundImage, kBackGroundImageZOrder, -1);
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType)
{
    // An empty name changes nothing, including any image already shown.
    if (fileName.empty()) {
        return;
    }
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        // A fresh image takes on the current nine-slice setting before its texture loads.
        _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
    }
    _backGroundImageFileName = fileName;
    _bgImageTexType = texType;
    switch (texType) {
    case TextureResType::LOCAL:
        _backGroundImage->initWithFile(fileName);
        break;
    case TextureResType::PLIST:
        _backGroundImage->initWithSpriteFrameName(fileName);
        break;
    }
    if (_backGroundScale9Enabled) {
        _backGroundImage->setPreferredSize(_contentSize);
    }
    _backGroundImageTextureSize = _backGroundImage->getContentSize();
    _backGroundImage->setPosition(Vec2(_contentSize.width / 2.0f, _contentSize.height / 2.0f));
    // The stored color and opacity are applied after each load, so they carry over from one image
    // to the next.
    _backGroundImage->setColor(_backGroundImageColor);
    _backGroundImage->setOpacity(_backGroundImageOpacity);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled)
{
    if (_backGroundScale9Enabled == enabled) {
        return;
    }
    _backGroundScale9Enabled = enabled;
    // With no image yet, one is created and the stored name is loaded; when no name is stored,
    // setBackGroundImage returns early and the sprite stays empty.
    if (_backGroundImage == nullptr) {
        addBackGroundImage();
        setBackGroundImage(_backGroundImageFileName, _bgImageTexType);
    }
    _backGroundImage->setScale9Enabled(_backGroundScale9Enabled);
    // The stored insets are passed again so they take effect under the new mode.
    setBackGroundImageCapInsets(_backGroundImageCapInsets);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets)
{
    // Stored even when not applied, so enabling nine-slice later uses them; unlike in ImageView,
    // they are not clamped to the texture.
    _backGroundImageCapInsets = capInsets;
    if (_backGroundScale9Enabled && _backGroundImage != nullptr) {
        _backGroundImage->setCapInsets(capInsets);
    }
}

void Layout::setBackGroundColorType(BackGroundColorType type)
{
    if (type == _colorType) {
        return;
    }
    // Tears down the old type's renderer: NONE falls through and clears both layers, SOLID clears
    // only the color layer and GRADIENT only the gradient layer.
    switch (_colorType) {
    case BackGroundColorType::NONE:
    case BackGroundColorType::SOLID:
        if (_colorRender != nullptr) {
            removeProtectedChild(_colorRender, true);
            _colorRender = nullptr;
        }
        if (_colorType == BackGroundColorType::SOLID) {
            break;
        }
        [[fallthrough]];
    case BackGroundColorType::GRADIENT:
        if (_gradientRender != nullptr) {
            removeProtectedChild(_gradientRender, true);
            _gradientRender = nullptr;
        }
        break;
    }
    _colorType = type;
    // The new renderer is built from the stored color, gradient and opacity values, so setters
    // called earlier under another type still take effect.
    switch (_colorType) {
    case BackGroundColorType::SOLID:
        _colorRender = LayerColor::create();
        _colorRender->setContentSize(_contentSize);
        _colorRender->setOpacity(_cOpacity);
        _colorRender->setColor(_cColor);
        addProtectedChild(_colorRender, kBackGroundColorZOrder, -1);
        break;
    case BackGroundColorType::GRADIENT:
        _gradientRender = LayerGradient::create();
        _gradientRender->setContentSize(_contentSize);
        _gradientRender->setOpacity(_cOpacity);
        _gradientRender->setStartColor(_gStartColor);
        _gradientRender->setEndColor(_gEndColor);
        _gradientRender->setVector(_alongVector);
        addProtectedChild(_gradientRender, kBackGroundColorZOrder, -1);
        break;
    case BackGroundColorType::NONE:
        break;
    }
}

void Layout::setBackGroundColor(const Color3B& color)
{
    _cColor = color;
    // The color is stored for a later switch to SOLID even when no color layer exists.
    if (_colorRender != nullptr) {
        _colorRender->setColor(color);
    }
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor)
{
    _gStartColor = startColor;
    _gEndColor = endColor;
    if (_gradientRender != nullptr) {
        _gradientRender->setStartColor(startColor);
        _gradientRender->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity)
{
    // One opacity value serves both layer kinds.
    _cOpacity = opacity;
    if (_colorType == BackGroundColorType::SOLID && _colorRender != nullptr) {
        _colorRender->setOpacity(opacity);
    } else if (_colorType == BackGroundColorType::GRADIENT && _gradientRender != nullptr) {
        _gradientRender->setOpacity(opacity);
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector)
{
    _alongVector = vector;
    if (_gradientRender != nullptr) {
        _gradientRender->setVector(vector);
    }
}

// ---- cloning ----

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copySpecialProperties(Widget* model)
{
    auto* layout = dynamic_cast<Layout*>(model);
    if (layout == nullptr) {
        return;
    }
    // Nine-slice is set before the image so the image loads in the right mode; clipping is enabled
    // before the type is set so the type change re-enables it under the copied type.
    setBackGroundImageScale9Enabled(layout->_backGroundScale9Enabled);
    setBackGroundImage(layout->_backGroundImageFileName, layout->_bgImageTexType);
    setBackGroundImageCapInsets(layout->_backGroundImageCapInsets);
    setBackGroundColorType(layout->_colorType);
    setBackGroundColor(layout->_cColor);
    setBackGroundColor(layout->_gStartColor, layout->_gEndColor);
    setBackGroundColorOpacity(layout->_cOpacity);
    setBackGroundColorVector(layout->_alongVector);
    setLayoutType(layout->_layoutType);
    setClippingEnabled(layout->_clippingEnabled);
    setClippingType(layout->_clippingType);
    _loopFocus = layout->_loopFocus;
    _passFocusToChild = layout->_passFocusToChild;
    _isInterceptTouch = layout->_isInterceptTouch;
}

// ---- focus ----

Widget* Layout::findNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // Either the search was handed to this layout or the layout itself holds focus; the flag is
    // cleared so it applies to one step only.
    if (_isFocusPassing || isFocused()) {
        auto* parent = dynamic_cast<Layout*>(getParent());
        _isFocusPassing = false;
        if (_passFocusToChild) {
            Widget* next = passFocusToChild(direction, current);
            if (next == nullptr) {
                return nullptr;
            }
            // A non-layout result, or no parent layout, ends the search here; otherwise the parent
            // continues from this layout.
            if (parent == nullptr || dynamic_cast<Layout*>(next) == nullptr) {
                return next;
            }
            parent->_isFocusPassing = true;
            return parent->findNextFocusedWidget(direction, this);
        }
        // Without passing focus to children, the layout keeps focus at the top level or hands the
        // search to its parent.
        if (parent == nullptr) {
            return this;
        }
        parent->_isFocusPassing = true;
        return parent->findNextFocusedWidget(direction, this);
    }
    // A null current, or an unfocused current that is not a layout, is returned unchanged.
    if (current == nullptr || (!current->isFocused() && dynamic_cast<Layout*>(current) == nullptr)) {
        return current;
    }
    // Moving across the layout's axis leaves through Widget's search, unless this layout is at the
    // edge all the way up and no ancestor of current loops on that axis; then focus stays where it
    // is.
    auto across = [&]() -> Widget* {
        if (!isLastWidgetInContainer(this, direction) || isWidgetAncestorSupportLoopFocus(current, direction)) {
            return Widget::findNextFocusedWidget(direction, this);
        }
        return current;
    };
    // Along the axis, up or left steps to the previous child and down or right steps to the next.
    if (_layoutType == Type::VERTICAL) {
        switch (direction) {
        case FocusDirection::UP:
            return getPreviousFocusedWidget(direction, current);
        case FocusDirection::DOWN:
            return getNextFocusedWidget(direction, current);
        case FocusDirection::LEFT:
        case FocusDirection::RIGHT:
            return across();
        }
    } else if (_layoutType == Type::HORIZONTAL) {
        switch (direction) {
        case FocusDirection::LEFT:
            return getPreviousFocusedWidget(direction, current);
        case FocusDirection::RIGHT:
            return getNextFocusedWidget(direction, current);
        case FocusDirection::UP:
        case FocusDirection::DOWN:
            return across();
        }
    }
    // Relative and absolute layouts keep the current focus.
    return current;
}

Widget* Layout::passFocusToChild(FocusDirection direction, Widget* current)
{
    // With no focus-enabled child, the layout itself is returned.
    if (!checkFocusEnabledChild()) {
        return this;
    }
    Widget* previous = getCurrentFocusedWidget();
    // Chooses the nearest or farthest chooser from where the previously focused widget lies,
    // before the chooser is called.
    findProperSearchingFunctor(direction, previous);
    // With no chooser set, index 0 is used.
    const int index = onPassFocusToChild ? onPassFocusToChild(direction, previous) : 0;
    // The index becomes the first widget at or after it, wrapping to the start.
    Widget* child = getChildWidgetByIndex(index);
    // A layout child takes over the search instead of receiving focus directly.
    if (auto* layout = dynamic_cast<Layout*>(child)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, child);
    return child;
}

// Focuses a focus-enabled candidate (handing the search into it when it is a layout).
Widget* Layout::focusOrClimb(FocusDirection direction, Widget* current, Widget* candidate)
{
    if (auto* layout = dynamic_cast<Layout*>(candidate)) {
        layout->_isFocusPassing = true;
        return layout->findNextFocusedWidget(direction, layout);
    }
    dispatchFocusEvent(current, candidate);
    return candidate;
}

// What happens past either end of the children when the walk does not wrap around.
Widget* Layout::leaveAtEnd(FocusDirection direction, Widget* current)
{
    // Leaves through Widget's search unless current is at the edge all the way up and no ancestor
    // of this layout loops on that axis; in that case a layout current stays, and otherwise the
    // focused widget stays.
    if (!isLastWidgetInContainer(current, direction) || isWidgetAncestorSupportLoopFocus(this, direction)) {
        return Widget::findNextFocusedWidget(direction, this);
    }
    return dynamic_cast<Layout*>(current) != nullptr ? current : getCurrentFocusedWidget();
}

Widget* Layout::getNextFocusedWidget(FocusDirection direction, Widget* current)
{
    // One pass over the children at most: a walk through unfocusable widgets must end.
    Widget* start = current;
    // Example: with children [A, B, C], current A, B not focus-enabled and C enabled, the first
    // step finds B and moves current to it, and the second step finds C and focuses it.
    for (ssize_t steps = 0; steps <= _children.size(); ++steps) {
        const ssize_t index = _children.getIndex(current);
        const ssize_t next = index + 1;
        Widget* candidate = nullptr;
        // Non-widget children at the next index are skipped by getChildWidgetByIndex, which may
        // wrap to the start.
        if (next < _children.size()) {
            candidate = getChildWidgetByIndex(next);
            if (candidate == nullptr) {
                return current;
            }
        } else if (_loopFocus) {
            if (!checkFocusEnabledChild()) {
                // Looping with nothing focusable: a layout current stays, and otherwise the
                // focused widget is kept.
                return dynamic_cast<Layout*>(current) != nullptr ? current : getCurrentFocusedWidget();
            }
            candidate = getChildWidgetByIndex(0);
        } else {
            // Past the last child without looping, focus leaves through leaveAtEnd.
            return leaveAtEnd(direction, current);
        }
        if (candidate->isFocusEnabled()) {
            return focusOrClimb(direction, current, candidate);
        }
        current = candidate;
    }
    // When no focusable child is found within the step limit, the starting widget is returned.
    return start;
}

Widget* Layout::getPreviousFocusedWidget(FocusDirection direction, Widget* current)
{
    Widget* start = current;
    for (ssize_t steps = 0; steps <= _children.size(); ++steps) {
        const ssize_t index = _children.getIndex(current);
        const ssize_t previous = index - 1;
        Widget* candidate = nullptr;
        if (previous >= 0) {
            candidate = getChildWidgetByIndex(previous);
            if (candidate == nullptr) {
                return current;
            }
        } else if (_loopFocus) {
            if (!checkFocusEnabledChild()) {
                return dynamic_cast<Layout*>(current) != nullptr ? current : getCurrentFocusedWidget();
            }
            // Wraps to the last child; if that child is not a widget, getChildWidgetByIndex moves
            // on to the first widget.
            candidate = getChildWidgetByIndex(_children.size() - 1);
        } else {
            return leaveAtEnd(direction, current);
        }
        if (candidate->isFocusEnabled()) {
            return focusOrClimb(direction, current, candidate);
        }
        current = candidate;
    }
    return start;
}

// True only when the widget is at the edge facing the direction at every level up to the first
// non-layout parent. Example: LEFT from index 2 in a horizontal layout gives false; UP in a
// horizontal layout checks nothing at that level and climbs on.
bool Layout::isLastWidgetInContainer(Widget* widget, FocusDirection direction) const
{
    while (widget != nullptr) {
        auto* container = dynamic_cast<Layout*>(widget->getParent());
        if (container == nullptr) {
            return true;
        }
        const ssize_t index = container->getChildren().getIndex(widget);
        const ssize_t last = container->getChildren().size() - 1;
        switch (container->getLayoutType()) {
        case Type::HORIZONTAL:
            if (direction == FocusDirection::LEFT && index != 0) {
                return false;
            }
            if (direction == FocusDirection::RIGHT && index != last) {
                return false;
            }
            break;
        case Type::VERTICAL:
            if (direction == FocusDirection::UP && index != 0) {
                return false;
            }
            if (direction == FocusDirection::DOWN && index != last) {
                return false;
            }
            break;
        default:
            // Relative and absolute containers count as not at the edge.
            return false;
        }
        widget = container;
    }
    return true;
}

bool Layout::isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const
{
    // The first looping ancestor whose axis matches the direction gives true; a looping one on the
    // other axis is passed over, a looping relative or absolute one gives false, and a non-layout
    // ancestor ends with false.
    for (Node* node = widget->getParent(); node != nullptr; node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(node);
        if (layout == nullptr) {
            return false;
        }
        if (!layout->isLoopFocus()) {
            continue;
        }
        const bool vertical = direction == FocusDirection::UP || direction == FocusDirection::DOWN;
        switch (layout->getLayoutType()) {
        case Type::VERTICAL:
            if (vertical) {
                return true;
            }
            break;
        case Type::HORIZONTAL:
            if (!vertical) {
                return true;
            }
            break;
        default:
            return false;
        }
    }
    return false;
}

void Layout::findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget)
{
    if (baseWidget == nullptr) {
        return;
    }
    // The first plain widget found depth-first serves as the reference point.
    Widget* first = findFirstNonLayoutWidget();
    if (first == nullptr) {
        return;
    }
    const Vec2 p = getWorldCenterPoint(baseWidget);
    const Vec2 f = getWorldCenterPoint(first);
    bool nearest = false;
    switch (direction) {
    case FocusDirection::LEFT:
        // Example: moving LEFT with the base centered at x = 300 and the reference at x = 100
        // gives 300 > 100, so the nearest chooser is set.
        nearest = p.x > f.x;
        break;
    case FocusDirection::RIGHT:
        nearest = !(p.x > f.x);
        break;
    case FocusDirection::UP:
        nearest = p.y < f.y;
        break;
    case FocusDirection::DOWN:
        nearest = p.y > f.y;
        break;
    }
    if (nearest) {
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findNearestChildWidgetIndex(d, w); };
    } else {
        onPassFocusToChild = [this](FocusDirection d, Widget* w) { return findFarthestChildWidgetIndex(d, w); };
    }
}

int Layout::findNearestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget)
{
    // With no base, or with the layout itself as base, the first focus-enabled child is taken.
    if (baseWidget == nullptr || baseWidget == this) {
        return findFirstFocusEnabledWidgetIndex();
    }
    if (_children.empty()) {
        return 0;
    }
    const Vec2 bp = getWorldCenterPoint(baseWidget);
    float best = kLargestDistance;
    int found = 0;
    for (ssize_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        // Only focus-enabled widgets compete; if none does, index 0 is returned.
        if (widget == nullptr || !widget->isFocusEnabled()) {
            continue;
        }
        auto* layout = dynamic_cast<Layout*>(widget);
        // A nested layout is measured by its closest descendant rather than by its own center.
        const float distance = layout != nullptr ? layout->calculateNearestDistance(baseWidget)
                                                 : (getWorldCenterPoint(widget) - bp).length();
        if (distance < best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

int Layout::findFarthestChildWidgetIndex(FocusDirection /*direction*/, Widget* baseWidget)
{
    if (baseWidget == nullptr || baseWidget == this) {
        return findFirstFocusEnabledWidgetIndex();
    }
    if (_children.empty()) {
        return 0;
    }
    const Vec2 bp = getWorldCenterPoint(baseWidget);
    float best = -kLargestDistance;
    int found = 0;
    for (ssize_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget == nullptr || !widget->isFocusEnabled()) {
            continue;
        }
        auto* layout = dynamic_cast<Layout*>(widget);
        const float distance = layout != nullptr ? layout->calculateFarthestDistance(baseWidget)
                                                 : (getWorldCenterPoint(widget) - bp).length();
        if (distance > best) {
            best = distance;
            found = static_cast<int>(i);
        }
    }
    return found;
}

float Layout::calculateNearestDistance(Widget* baseWidget)
{
    const Vec2 bp = getWorldCenterPoint(baseWidget);
    float result = kLargestDistance;
    for (Node* node : _children) {
        float candidate = 0.0f;
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            candidate = layout->calculateNearestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(node); widget != nullptr && widget->isFocusEnabled()) {
            candidate = (getWorldCenterPoint(widget) - bp).length();
        } else {
            continue;
        }
        // Distances are truncated to whole units, and nested layouts are searched whatever their
        // own focus setting; with no candidates the result stays at the largest float.
        result = std::min(result, std::trunc(candidate));
    }
    return result;
}

float Layout::calculateFarthestDistance(Widget* baseWidget)
{
    const Vec2 bp = getWorldCenterPoint(baseWidget);
    float result = -kLargestDistance;
    for (Node* node : _children) {
        float candidate = 0.0f;
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            candidate = layout->calculateFarthestDistance(baseWidget);
        } else if (auto* widget = dynamic_cast<Widget*>(node); widget != nullptr && widget->isFocusEnabled()) {
            candidate = (getWorldCenterPoint(widget) - bp).length();
        } else {
            continue;
        }
        // Mirrors the nearest search; with no candidates the result stays at the lowest float.
        result = std::max(result, std::trunc(candidate));
    }
    return result;
}

Vec2 Layout::getWorldCenterPoint(Widget* widget) const
{
    auto* layout = dynamic_cast<Layout*>(widget);
    // Layouts are centered on their accumulated child size, other widgets on their content size.
    const Size size = layout != nullptr ? layout->getLayoutAccumulatedSize() : widget->getContentSize();
    return widget->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f));
}

Size Layout::getLayoutAccumulatedSize() const
{
    Size size;
    int widgetCount = 0;
    for (Node* node : _children) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            size = size + layout->getLayoutAccumulatedSize();
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            ++widgetCount;
            Margin margin;
            if (LayoutParameter* parameter = widget->getLayoutParameter()) {
                margin = parameter->getMargin();
            }
            const Size cs = widget->getContentSize();
            // Each plain widget adds its content size plus half of its margins on each axis;
            // nested layouts add their own accumulated size.
            size = size + Size(cs.width + (margin.left + margin.right) * 0.5f,
                               cs.height + (margin.top + margin.bottom) * 0.5f);
        }
    }
    // A linear layout's extent across its axis is one child's, not the sum; with no plain widget the
    // sum stays as it is.
    if (widgetCount > 0) {
        // Example: a vertical layout with two 100x20 widgets and no margins sums to 200x40; the
        // width is divided by 2, giving 100x40.
        if (_layoutType == Type::VERTICAL) {
            size.width /= static_cast<float>(widgetCount);
        } else if (_layoutType == Type::HORIZONTAL) {
            size.height /= static_cast<float>(widgetCount);
        }
    }
    return size;
}

int Layout::findFirstFocusEnabledWidgetIndex()
{
    for (ssize_t i = 0; i < _children.size(); ++i) {
        auto* widget = dynamic_cast<Widget*>(_children.at(i));
        if (widget != nullptr && widget->isFocusEnabled()) {
            return static_cast<int>(i);
        }
    }
    // 0 is also returned when no child is focusable, the same value as when the first child is.
    return 0;
}

Widget* Layout::getChildWidgetByIndex(ssize_t index) const
{
    const ssize_t count = _children.size();
    // Returns the first widget at or after index, wrapping to the start; a negative index counts
    // as 0. Example: children [W0, N1, W2], where N1 is not a widget, give W2 for index 1;
    // children [W0, N1] give W0 for index 1 by wrapping.
    for (ssize_t i = std::max<ssize_t>(index, 0); i < count; ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) {
            return widget;
        }
    }
    for (ssize_t i = 0; i < std::min(index, count); ++i) {
        if (auto* widget = dynamic_cast<Widget*>(_children.at(i))) {
            return widget;
        }
    }
    return nullptr;
}

Widget* Layout::findFirstNonLayoutWidget()
{
    for (Node* node : _children) {
        if (auto* layout = dynamic_cast<Layout*>(node)) {
            // Depth-first: a nested layout's first plain widget wins over later siblings.
            if (Widget* found = layout->findFirstNonLayoutWidget()) {
                return found;
            }
        } else if (auto* widget = dynamic_cast<Widget*>(node)) {
            return widget;
        }
    }
    return nullptr;
}

bool Layout::checkFocusEnabledChild() const
{
    for (Node* node : _children) {
        auto* widget = dynamic_cast<Widget*>(node);
        // Plain widgets and layouts count alike, as long as they are focus-enabled.
        if (widget != nullptr && widget->isFocusEnabled()) {
            return true;
        }
    }
    return false;
}

}  // namespace ui
}  // namespace reef
