// The container widget: a colour or gradient background, clipping of its children by stencil or scissor,
// automatic placement of its children (absolute, linear vertical, linear horizontal or relative) and the
// layout side of focus navigation.
#pragma once

#include <functional>
#include <string>

#include "2d/StencilLayer.h"
#include "renderer/CustomCommand.h"
#include "renderer/GL.h"
#include "renderer/GroupCommand.h"
#include "ui/LayoutProtocol.h"
#include "ui/Widget.h"

namespace reef {

class DrawNode;
class LayerColor;
class LayerGradient;

namespace ui {

class Scale9Sprite;

// Derives from both Widget and LayoutProtocol; the LayoutProtocol overrides below give the
// placement code its area and the nodes to place.
class Layout : public Widget, public LayoutProtocol {
public:
    // The values are fixed at 0 to 3; setLayoutType stores one in _layoutType, which starts as
    // ABSOLUTE.
    enum class Type { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    // STENCIL is the default. It goes with _clippingStencil and _stencilLayer, and SCISSOR with
    // getClippingRect and the scissor callbacks.
    enum class ClippingType { STENCIL = 0, SCISSOR = 1 };
    // NONE is the default. The getters tie SOLID to _cColor and _colorRender, and GRADIENT to
    // _gStartColor, _gEndColor, _alongVector and _gradientRender.
    enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };

    // Factory; the constructor is protected, so instances come from here.
    static Layout* create();
    ~Layout() override;

    bool init() override;
    std::string getDescription() const override { return "Layout"; }

    // ---- children: every change asks for a new layout run before the next draw ----
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- layout ----
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return _layoutType; }
    virtual void forceDoLayout();
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    // The placement area is the whole content size, with no inset taken off.
    Size getLayoutContentSize() const override { return getContentSize(); }
    // Every child returned by getChildren is offered to the placement code as an element.
    const Vector<Node*>& getLayoutElements() const override { return getChildren(); }
    // Gives a widget child the layout parameter this layout type needs when it lacks one.
    void supplyTheLayoutParameterLackToChild(Widget* child);

    // ---- clipping ----
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return _clippingEnabled; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return _clippingType; }
    // The scissor rectangle in world points, clipped to every clipping layout above.
    const Rect& getClippingRect();

    // ---- background ----
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return _backGroundScale9Enabled; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return _backGroundImageCapInsets; }
    const Size& getBackGroundImageTextureSize() const { return _backGroundImageTextureSize; }
    Scale9Sprite* getBackGroundImage() const { return _backGroundImage; }
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return _colorType; }
    void setBackGroundColor(const Color3B& color);
    const Color3B& getBackGroundColor() const { return _cColor; }
    // This two-colour overload sets the gradient ends, read back by the start and end getters; the
    // one-colour overload stores _cColor.
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundStartColor() const { return _gStartColor; }
    const Color3B& getBackGroundEndColor() const { return _gEndColor; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return _cOpacity; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return _alongVector; }
    LayerColor* getColorRenderer() const { return _colorRender; }
    LayerGradient* getGradientRenderer() const { return _gradientRender; }

    // ---- focus ----
    void setLoopFocus(bool loop) { _loopFocus = loop; }
    bool isLoopFocus() const { return _loopFocus; }
    void setPassFocusToChild(bool pass) { _passFocusToChild = pass; }
    bool isPassFocusToChild() const { return _passFocusToChild; }
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // A public std::function rather than a virtual method, so callers assign it directly; it takes
    // the move direction and the current widget and returns an int.
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

    void setInterceptingTouch(bool intercepting) { _isInterceptTouch = intercepting; }
    bool isInterceptingTouch() const { return _isInterceptTouch; }

    void onEnter() override;
    void onExit() override;
    // The using-declaration after this line keeps Node's other visit overloads callable, since
    // declaring an override here would otherwise hide them.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

protected:
    // Protected together with the copy-and-assign ban at the end of the class, so a Layout cannot
    // be built or copied directly from outside.
    Layout();

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void addBackGroundImage();
    // Stencil and scissor clipping each get their own visit path, matching the two ClippingType
    // values.
    void setStencilClippingSize();
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    // These run as _beforeVisitCmdScissor and _afterVisitCmdScissor around the children, so state
    // set before them is undone after.
    void onBeforeVisitScissor();
    void onAfterVisitScissor();

    // Focus search helpers.
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    Widget* focusOrClimb(FocusDirection direction, Widget* current, Widget* candidate);
    Widget* leaveAtEnd(FocusDirection direction, Widget* current);
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    Vec2 getWorldCenterPoint(Widget* widget) const;
    Size getLayoutAccumulatedSize() const;
    int findFirstFocusEnabledWidgetIndex();
    Widget* getChildWidgetByIndex(ssize_t index) const;
    Widget* findFirstNonLayoutWidget();
    bool checkFocusEnabledChild() const;

    bool _backGroundScale9Enabled = false;
    Scale9Sprite* _backGroundImage = nullptr;  // protected child
    std::string _backGroundImageFileName;
    Rect _backGroundImageCapInsets;
    BackGroundColorType _colorType = BackGroundColorType::NONE;
    TextureResType _bgImageTexType = TextureResType::LOCAL;
    Size _backGroundImageTextureSize;
    Color3B _backGroundImageColor = Color3B(255, 255, 255);
    uint8_t _backGroundImageOpacity = 255;
    LayerColor* _colorRender = nullptr;        // protected child
    LayerGradient* _gradientRender = nullptr;  // protected child
    Color3B _cColor = Color3B(255, 255, 255);
    Color3B _gStartColor = Color3B(255, 255, 255);
    Color3B _gEndColor = Color3B(255, 255, 255);
    // Gradient direction; the default (0, -1) points straight down the y axis.
    Vec2 _alongVector = Vec2(0.0f, -1.0f);
    // Colour background opacity as a uint8_t from 0 to 255; 255 is fully opaque.
    uint8_t _cOpacity = 255;
    bool _clippingEnabled = false;
    Type _layoutType = Type::ABSOLUTE;
    ClippingType _clippingType = ClippingType::STENCIL;
    DrawNode* _clippingStencil = nullptr;  // retained while stencil clipping is on; not a child
    // Storage behind the reference getClippingRect returns; _clippingRectDirty starts true, so the
    // first call has a rectangle to compute.
    Rect _clippingRect;
    Layout* _clippingParent = nullptr;  // not retained
    bool _clippingRectDirty = true;

    StencilLayer _stencilLayer;

    // The group and custom commands are members, so one set is reused on every visit instead of
    // being rebuilt.
    GroupCommand _groupCommand;
    CustomCommand _beforeVisitCmdStencil;
    CustomCommand _afterDrawStencilCmd;
    CustomCommand _afterVisitCmdStencil;
    CustomCommand _beforeVisitCmdScissor;
    CustomCommand _afterVisitCmdScissor;

    // Starts set, so a new layout has its children placed before its first draw.
    bool _doLayoutDirty = true;
    bool _isInterceptTouch = false;
    // Focus starts without looping and with passing to children on; _isFocusPassing has no setter
    // in this class's public interface.
    bool _loopFocus = false;
    bool _passFocusToChild = true;
    bool _isFocusPassing = false;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Layout)
};

}  // namespace ui
}  // namespace reef
