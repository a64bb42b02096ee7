// The scene-graph node: a transform relative to its parent, ordered children, colour and opacity that
// may cascade, a lifecycle driven by the director, and access to actions, scheduling, events and components.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/Macros.h"
#include "base/NodeHeap.h"
#include "base/Ref.h"
#include "base/Types.h"
#include "base/Vector.h"
#include "math/AffineTransform.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"

namespace reef {

class Action;
class ActionManager;
class Component;
class ComponentContainer;
class Director;
class EventDispatcher;
class GLProgram;
class GLProgramState;
class Node;
class Renderer;
class Scene;
class Scheduler;
class Touch;

// Whether a comes before b among siblings: lower local Z first, then earlier order of arrival.
bool compareChildOrder(Node* a, Node* b);

class Node : public Ref {
public:
    // Visit flags passed from a parent to its children.
    enum {
        FLAGS_TRANSFORM_DIRTY = 1 << 0,
        FLAGS_CONTENT_SIZE_DIRTY = 1 << 1,
        FLAGS_RENDER_AS_3D = 1 << 3,
        FLAGS_DIRTY_MASK = FLAGS_TRANSFORM_DIRTY | FLAGS_CONTENT_SIZE_DIRTY,
    };

    // Tag of a node that was never given one.
    static constexpr int INVALID_TAG = -1;

    static Node* create();

#if REEF_NODE_HEAP
    // Nodes, and every class made from Node, live in the node heap.
    static void* operator new(size_t bytes) { return NodeHeap::allocate(bytes); }
    static void* operator new(size_t bytes, const std::nothrow_t& tag) noexcept
    {
        return NodeHeap::allocate(bytes, tag);
    }
    static void operator delete(void* block) noexcept { NodeHeap::release(block); }
    static void operator delete(void* block, const std::nothrow_t&) noexcept { NodeHeap::release(block); }
#endif

    ~Node() override;

    virtual bool init();

    virtual std::string getDescription() const;

    // ---- order ----
    virtual void setLocalZOrder(int localZOrder);
    virtual void setZOrder(int localZOrder);
    // Stores the value without re-filing the node among its siblings.
    virtual void setLocalZOrderWithoutReorder(int localZOrder);
    virtual int getLocalZOrder() const;
    virtual int getZOrder() const;
    virtual void setGlobalZOrder(float globalZOrder);
    virtual float getGlobalZOrder() const;

    // ---- transform values ----
    virtual void setScaleX(float scaleX);
    virtual float getScaleX() const;
    virtual void setScaleY(float scaleY);
    virtual float getScaleY() const;
    virtual void setScaleZ(float scaleZ);
    virtual float getScaleZ() const;
    virtual void setScale(float scale);
    virtual float getScale() const;
    virtual void setScale(float scaleX, float scaleY);
    virtual void setPosition(const Vec2& position);
    virtual void setNormalizedPosition(const Vec2& position);
    virtual const Vec2& getPosition() const;
    virtual const Vec2& getNormalizedPosition() const;
    virtual void setPosition(float x, float y);
    virtual void getPosition(float* x, float* y) const;
    virtual void setPositionX(float x);
    virtual float getPositionX() const;
    virtual void setPositionY(float y);
    virtual float getPositionY() const;
    virtual void setPosition3D(const Vec3& position);
    virtual Vec3 getPosition3D() const;
    virtual void setPositionZ(float positionZ);
    virtual void setVertexZ(float vertexZ);
    virtual float getPositionZ() const;
    virtual float getVertexZ() const;
    virtual void setSkewX(float skewX);
    virtual float getSkewX() const;
    virtual void setSkewY(float skewY);
    virtual float getSkewY() const;
    virtual void setAnchorPoint(const Vec2& anchorPoint);
    virtual const Vec2& getAnchorPoint() const;
    virtual const Vec2& getAnchorPointInPoints() const;
    virtual void setContentSize(const Size& contentSize);
    virtual const Size& getContentSize() const;
    virtual void setVisible(bool visible);
    virtual bool isVisible() const;
    virtual void setRotation(float rotation);
    virtual float getRotation() const;
    virtual void setRotation3D(const Vec3& rotation);
    virtual Vec3 getRotation3D() const;
    virtual void setRotationQuat(const Quaternion& quat);
    virtual Quaternion getRotationQuat() const;
    virtual void setRotationSkewX(float rotationX);
    virtual void setRotationX(float rotationX);
    virtual float getRotationSkewX() const;
    virtual float getRotationX() const;
    virtual void setRotationSkewY(float rotationY);
    virtual void setRotationY(float rotationY);
    virtual float getRotationSkewY() const;
    virtual float getRotationY() const;
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    virtual bool isIgnoreAnchorPointForPosition() const;

    // ---- children ----
    // Refuses (with a log line) a null child, a child that has a parent, and this node or an ancestor.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Offers the descendants whose names match the path to the callback until it returns true. "//" in
    // front searches the whole subtree, "/.." at the end means the parent of each match; each segment
    // is a regular expression matched against whole names. An invalid expression matches nothing.
    virtual void enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const;
    virtual Vector<Node*>& getChildren() { return _children; }
    virtual const Vector<Node*>& getChildren() const { return _children; }
    virtual ssize_t getChildrenCount() const;
    virtual void setParent(Node* parent);
    virtual Node* getParent() { return _parent; }
    virtual const Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    virtual void sortAllChildren();

    // ---- identity ----
    virtual int getTag() const;
    virtual void setTag(int tag);
    virtual std::string getName() const;
    virtual void setName(const std::string& name);
    virtual void* getUserData() { return _userData; }
    virtual const void* getUserData() const { return _userData; }
    virtual void setUserData(void* userData);
    virtual Ref* getUserObject() { return _userObject; }
    virtual const Ref* getUserObject() const { return _userObject; }
    virtual void setUserObject(Ref* userObject);

    // ---- program state ----
    virtual void setGLProgramState(GLProgramState* glProgramState);
    virtual void setGLProgram(GLProgram* glProgram);
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    GLProgram* getGLProgram() const;

    // ---- lifecycle ----
    virtual bool isRunning() const;
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExit();
    virtual void onExitTransitionDidStart();
    // Stops the actions and scheduled callbacks of the subtree.
    virtual void cleanup();

    void setOnEnterCallback(const std::function<void()>& callback) { extras().onEnterCallback = callback; }
    void setOnExitCallback(const std::function<void()>& callback) { extras().onExitCallback = callback; }
    void setonEnterTransitionDidFinishCallback(const std::function<void()>& callback)
    {
        extras().onEnterTransitionDidFinishCallback = callback;
    }
    void setonExitTransitionDidStartCallback(const std::function<void()>& callback)
    {
        extras().onExitTransitionDidStartCallback = callback;
    }

    // ---- drawing ----
    virtual void draw(Renderer* renderer, const Mat4& transform, uint32_t flags);
    virtual void draw();
    virtual void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    virtual void visit();

    // The root of the tree when it is a scene; null otherwise, and null for a scene itself.
    virtual Scene* getScene() const;
    virtual Rect getBoundingBox() const;
    virtual Rect boundingBox() const;

    // ---- services ----
    virtual void setEventDispatcher(EventDispatcher* dispatcher);
    virtual EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    virtual void setActionManager(ActionManager* actionManager);
    virtual ActionManager* getActionManager() { return _actionManager; }
    virtual const ActionManager* getActionManager() const { return _actionManager; }
    // Runs the action on this node; it stays paused until the node is running.
    virtual Action* runAction(Action* action);
    void stopAllActions();
    virtual void setScheduler(Scheduler* scheduler);
    virtual Scheduler* getScheduler() { return _scheduler; }
    virtual const Scheduler* getScheduler() const { return _scheduler; }

    void scheduleUpdate();
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    void schedule(SEL_SCHEDULE selector);
    void schedule(SEL_SCHEDULE selector, float interval);
    void scheduleOnce(SEL_SCHEDULE selector, float delay);
    // Calls the selector every `interval` seconds while the node runs (the same as schedule).
    void scheduleWithInterval(SEL_SCHEDULE selector, float interval) { schedule(selector, interval); }
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllCallbacks();

    // Pauses or resumes the node's scheduled callbacks, actions and event listeners (not its children's).
    virtual void resume();
    virtual void pause();
    // The per-frame update: hands the delta to the components.
    virtual void update(float delta);

    // ---- transforms ----
    virtual void updateTransform();
    virtual const Mat4& getNodeToParentTransform() const;
    virtual AffineTransform getNodeToParentAffineTransform() const;
    virtual void setNodeToParentTransform(const Mat4& transform);
    virtual AffineTransform nodeToParentTransform() const;
    virtual const Mat4& getParentToNodeTransform() const;
    virtual AffineTransform getParentToNodeAffineTransform() const;
    virtual AffineTransform parentToNodeTransform() const;
    virtual Mat4 getNodeToWorldTransform() const;
    virtual AffineTransform getNodeToWorldAffineTransform() const;
    virtual AffineTransform nodeToWorldTransform() const;
    virtual Mat4 getWorldToNodeTransform() const;
    virtual AffineTransform getWorldToNodeAffineTransform() const;
    virtual AffineTransform worldToNodeTransform() const;

    // ---- components ----
    virtual bool addComponent(Component* component);
    virtual bool removeComponent(const std::string& name);
    virtual bool removeComponent(Component* component);
    virtual void removeAllComponents();
    Component* getComponent(const std::string& name);

    // ---- colour and opacity ----
    virtual uint8_t getOpacity() const;
    virtual uint8_t getDisplayedOpacity() const;
    virtual void setOpacity(uint8_t opacity);
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual bool isCascadeOpacityEnabled() const;
    virtual void setCascadeOpacityEnabled(bool cascadeOpacityEnabled);
    virtual const Color3B& getColor() const;
    virtual const Color3B& getDisplayedColor() const;
    virtual void setColor(const Color3B& color);
    virtual void updateDisplayedColor(const Color3B& parentColor);
    virtual bool isCascadeColorEnabled() const;
    virtual void setCascadeColorEnabled(bool cascadeColorEnabled);
    virtual void setOpacityModifyRGB(bool value);
    virtual bool isOpacityModifyRGB() const;

    // ---- non-virtual helpers ----
    void setAdditionalTransform(const Mat4* additionalTransform);
    Mat4 transform(const Mat4& parentTransform);
    uint32_t processParentFlags(const Mat4& parentTransform, uint32_t parentFlags);
    bool isVisitableByVisitingCamera() const;
    unsigned short getCameraMask() const { return _cameraMask; }
    void setCameraMask(unsigned short mask, bool applyChildren = true);
    // A point of the world in this node's space; (NaN, NaN), inside no rectangle, when the node's
    // transform cannot be inverted (a scale of 0 somewhere up the tree).
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(Touch* touch) const;
    int getOrderOfArrival() const { return _orderOfArrival; }
    void setOrderOfArrival(int orderOfArrival) { _orderOfArrival = orderOfArrival; }
    const Mat4& getModelViewTransform() const { return _modelViewTransform; }

    // Hands out the next arrival number (shared by normal and protected children).
    static int nextOrderOfArrival();

protected:
    Node();

    virtual void updateCascadeOpacity();
    virtual void disableCascadeOpacity();
    virtual void updateCascadeColor();
    virtual void disableCascadeColor();
    // Called after the displayed colour or opacity changed; drawing subclasses refresh their vertices.
    virtual void updateColor() {}

    void addChildCommon(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    // Whether the child may be inserted here; logs the reason when not.
    bool canAdopt(const Node* child) const;
    void detachChild(Node* child, ssize_t index, bool doCleanup);
    // Detaches every node of the list (one of this node's child lists), telling each as removeChild does.
    void detachAll(Vector<Node*>& children, bool cleanup);
    // Calls visitor on each child that is still a child when its turn comes, over a retained snapshot.
    void forEachChildSafely(const Vector<Node*>& children, const std::function<void(Node*)>& visitor);
    bool doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const;
    bool doEnumerateRecursive(const Node* node, const std::string& name,
                              const std::function<bool(Node*)>& callback) const;
    void setTransformFlags();
    // Makes the node-to-parent transform from position, rotation, scale, skew, anchor and the
    // additional transform.
    void makeNodeToParentTransform(Mat4* out) const;
    // The general form of it, for a node turned (also by unequal rotation skews), skewed or with an
    // additional transform; x and y are the position less the scaled anchor where that applies.
    void makeGeneralTransform(bool turned, bool needsSkewMatrix, float x, float y, const Vec2& anchorPoint,
                              Mat4* out) const;
    // The node-to-parent transform of a node only moved, scaled and anchored (what most 2D nodes
    // are): the values of its matrix's columns (scaleX, zeroX, zeroX, 0), (zeroY, scaleY, zeroY, 0),
    // (zeroZ, zeroZ, scaleZ, 0) and (x, y, z, 1).
    struct FlatTransform {
        float scaleX, scaleY, scaleZ;
        float zeroX, zeroY, zeroZ;
        float x, y, z;
        // As a matrix.
        void store(Mat4* out) const;
    };
    // Fills flat and returns true for such a node; makes the general form into general otherwise.
    // This and the next are defined inline in Node.cpp, for the visit: callable from there only.
    bool makeFlatTransform(FlatTransform* flat, Mat4* general) const;
    // result = parentTransform x the matrix flat stands for, the same values as multiplyByLocal.
    static void multiplyByFlat(const Mat4& parentTransform, const FlatTransform& flat, Mat4* result);
    // Whether a visit may make this node's transform without caching it; false for subclasses whose
    // getNodeToParentTransform does more than make and cache it.
    virtual bool visitMayMakeTransform() const { return true; }
    // result = parentTransform x local; result may be parentTransform.
    static void multiplyByLocal(const Mat4& parentTransform, const Mat4& local, Mat4* result);
    void rebuildRotationQuat();
    void rebuildRotationAngles();

    // What most nodes never use, allocated on first use: the cached inverse, the additional
    // transform and the lifecycle callbacks.
    struct Extras {
        Mat4 inverse;  // parent to node
        Mat4 additionalTransform;
        std::function<void()> onEnterCallback;
        std::function<void()> onExitCallback;
        std::function<void()> onEnterTransitionDidFinishCallback;
        std::function<void()> onExitTransitionDidStartCallback;
    };
    Extras& extras() const;

    // The fields that every frame reads or writes (update, visit, draw) come first and together, so
    // that a node costs few cache lines per frame; the rest follow. The flags come before the
    // position, so that moving a node (what an update does most) usually touches one line.
    bool _visible = true;
    bool _transformUpdated = true;
    mutable bool _transformDirty = true;
    mutable bool _inverseDirty = true;
    bool _contentSizeDirty = true;
    // Three flags in one byte (set in the constructor: a bit-field takes no default here).
    bool _usingNormalizedPosition : 1;
    bool _normalizedPositionDirty : 1;
    // Sprite's: its quad (and its sprite children's) must be recomputed for its batch. Kept in the
    // node's first line, which a move writes anyway, so that moving a sprite touches that line only.
    bool _recursiveDirty : 1;
    bool _useAdditionalTransform = false;
    bool _ignoreAnchorPointForPosition = false;
    bool _reorderChildDirty = false;
    unsigned short _cameraMask = 1;
    Vec2 _position;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _rotationZ_X = 0.0f;  // rotation skew X, degrees
    float _rotationZ_Y = 0.0f;  // rotation skew Y, degrees
    float _skewX = 0.0f;
    float _skewY = 0.0f;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    int _localZOrder = 0;
    float _globalZOrder = 0.0f;
    Director* _director = nullptr;  // not retained
    Mat4 _modelViewTransform;
    Vector<Node*> _children;
    GLProgramState* _glProgramState = nullptr;
    float _scaleZ = 1.0f;
    float _positionZ = 0.0f;
    Quaternion _rotationQuat;
    // A visit reads the fields up to here, and the cached transform below only for a node that
    // stays still; the angles are kept for their getters (the transform is made from the quaternion).
    float _rotationX = 0.0f;
    float _rotationY = 0.0f;
    mutable Mat4 _transform;  // node to parent
    Vec2 _normalizedPosition;
    Vec2 _anchorPoint;
    Node* _parent = nullptr;  // not retained
    int _tag = INVALID_TAG;
    int _orderOfArrival = 0;
    std::string _name;
    size_t _hashOfName = 0;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    bool _running = false;
    bool _isTransitionFinished = false;
    bool _cascadeColorEnabled = false;
    bool _cascadeOpacityEnabled = false;
    uint8_t _displayedOpacity = 255;
    uint8_t _realOpacity = 255;
    Color3B _displayedColor = Color3B(255, 255, 255);
    Color3B _realColor = Color3B(255, 255, 255);
    ComponentContainer* _componentContainer = nullptr;
    mutable std::unique_ptr<Extras> _extras;

private:
    REEF_DISALLOW_COPY_AND_ASSIGN(Node)
};

}  // namespace reef
