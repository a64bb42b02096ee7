/*
 * Implements the scene-graph node. Each node keeps its transform inputs, its children ordered by
 * local Z and then by arrival stamp, and links to the director's scheduler, action manager and
 * event dispatcher. Setters only store values and raise dirty flags. The node-to-parent matrix,
 * its inverse and the model-view matrix are rebuilt lazily: visit() remultiplies them top-down
 * each frame and sorts children there. Lifecycle calls (enter, exit, cleanup) reach every current
 * child through snapshots, so callbacks may add or remove nodes during the walk. Colour and
 * opacity cascade down to children only while cascading is switched on.
 */
#include "2d/Node.h"

// libstdc++'s regular-expression engine trips a false maybe-uninitialized report under g++'s optimisation
// (clang has no such warning and would report the unknown name).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <regex>
#include <unordered_set>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "2d/Action.h"
#include "2d/ActionManager.h"
#include "2d/Camera.h"
#include "2d/ComponentContainer.h"
#include "2d/EventDispatcher.h"
#include "2d/Scene.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "base/Touch.h"
#include "director/Director.h"
#include "renderer/GLProgramState.h"

namespace reef {

namespace {

// The node stores its angles in degrees; these convert to and from the radians that std::sin,
// std::cos and std::atan2 take and give.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
// Room reserved for the first children.
constexpr ssize_t kInitialChildCapacity = 4;
// Stack kind of the director's model-view matrix stack.
constexpr int kModelViewStack = 0;

// A large scene's nodes are far more than the caches hold: while one child is visited, the memory of
// a later one is fetched, but only the lines its visit touches: the node's own per-frame fields,
// which come first and end with its rotation, and those of its subclass's draw, which come first
// after the node's (a sprite's bounds flag, texture, blend and render command; its quad, which only
// the renderer reads, comes after them). Fetching the whole object brought in its cold lines as
// well, and was slower. Twelve children ahead: in the 100,000-sprite scene the visit was 12 % faster
// than with four, and no faster with sixteen.
constexpr ssize_t kPrefetchChildrenAhead = 12;
// Each count is measured from the start of its part of the object. With 64-byte lines, the node
// loop issues four hints (offsets 0, 64, 128, 192) and the subclass loop issues three (0, 64,
// 128).
constexpr size_t kNodeVisitedBytes = 224;
constexpr size_t kSubclassVisitedBytes = 168;
constexpr size_t kCacheLineBytes = 64;

void prefetchForVisit(const Node* node)
{
    // Only a hint: nothing is read.
    const char* bytes = reinterpret_cast<const char*>(node);
    // The loop steps by one cache line, so each line in the range gets one hint, whatever
    // alignment the object has.
    for (size_t offset = 0; offset < kNodeVisitedBytes; offset += kCacheLineBytes) {
        __builtin_prefetch(bytes + offset);
    }
    // The subclass's own fields are taken to begin exactly sizeof(Node) bytes into the object.
    const char* subclass = bytes + sizeof(Node);
    for (size_t offset = 0; offset < kSubclassVisitedBytes; offset += kCacheLineBytes) {
        __builtin_prefetch(subclass + offset);
    }
}

// The rotation of a node that is not turned.
constexpr Quaternion kNotTurned(0.0f, 0.0f, 0.0f, 1.0f);

// r = p x a flat transform (no depth, no perspective: what 2D nodes have), given by the first two
// rows of its first, second and last columns; its third column is (0, 0, 1, 0) and the others end
// in (0, 0), (0, 0) and (0, 1). The terms of the 4 x 4 product that are exactly zero are left out;
// the remaining sums are made in the same order. r may be p.
void multiplyFlat(const float* p, float c0, float c1, float c4, float c5, float c12, float c13, float* r)
{
#if defined(__SSE2__)
    // The four rows at once, in the scalar form's order of sums (so the same bits); the parent is read
    // whole before anything is stored.
    const __m128 p0 = _mm_loadu_ps(p);
    // p is column-major, so p0 to p3 are the parent's four columns. The product's columns are sums
    // of these scaled by the local transform's elements.
    const __m128 p1 = _mm_loadu_ps(p + 4);
    const __m128 p2 = _mm_loadu_ps(p + 8);
    const __m128 p3 = _mm_loadu_ps(p + 12);
    // combine(a, b) gives p0 * a + p1 * b for all four rows. It is one column of the product
    // wherever the local column has its first two elements as (a, b) and zeros below them.
    const auto combine = [p0, p1](float first, float second) {
        return _mm_add_ps(_mm_mul_ps(p0, _mm_set1_ps(first)), _mm_mul_ps(p1, _mm_set1_ps(second)));
    };
    // The local's first column is (c0, c1, 0, 0), so the product's first column uses only the
    // parent's first two columns.
    const __m128 r0 = combine(c0, c1);
    const __m128 r1 = combine(c4, c5);
    // The local's last column is (c12, c13, 0, 1), so the parent's last column is added once,
    // after the two products, as in the scalar sum.
    const __m128 r3 = _mm_add_ps(combine(c12, c13), p3);
    _mm_storeu_ps(r, r0);
    _mm_storeu_ps(r + 4, r1);
    // The local's third column is (0, 0, 1, 0), so the product's third column is the parent's
    // third column unchanged.
    _mm_storeu_ps(r + 8, p2);
    _mm_storeu_ps(r + 12, r3);
#else
    // The result is staged in a local array because r may be p: writing rows[row] straight into
    // p[row] would change a value that the next two sums of the same row still read.
    float rows[16];
    for (int row = 0; row < 4; ++row) {
        rows[row] = p[row] * c0 + p[4 + row] * c1;
        rows[4 + row] = p[row] * c4 + p[4 + row] * c5;
        rows[8 + row] = p[8 + row];
        rows[12 + row] = (p[row] * c12 + p[4 + row] * c13) + p[12 + row];
    }
    std::memcpy(r, rows, sizeof(rows));
#endif
}

// The process-wide arrival counter; every insert and re-order draws from it.
int s_globalOrderOfArrival = 1;

}  // namespace

// Sort order for siblings: lower local Z first, then lower arrival stamp. For example (z 0,
// arrival 5), (z 0, arrival 3) and (z -1, arrival 9) sort as the z -1 node, then arrival 3, then
// arrival 5. Stamps come from one counter, so equal-Z ties are settled by the stamp even though
// std::sort is not stable.
bool compareChildOrder(Node* a, Node* b)
{
    return a->getLocalZOrder() < b->getLocalZOrder() ||
           (a->getLocalZOrder() == b->getLocalZOrder() && a->getOrderOfArrival() < b->getOrderOfArrival());
}

// Post-increment: the first call returns 1 and the next returns 2. Every insert and every reorder
// therefore gets a larger stamp than any earlier one.
int Node::nextOrderOfArrival() { return s_globalOrderOfArrival++; }

// Creates the rarely used block on first request, which is why the const method writes _extras.
// Readers that only test a callback check _extras for null themselves so that they do not allocate
// it.
Node::Extras& Node::extras() const
{
    if (_extras == nullptr) {
        _extras = std::make_unique<Extras>();
    }
    return *_extras;
}

// The node keeps its own reference to each of the director's three services. The destructor and
// the set* methods release them.
Node::Node() : _usingNormalizedPosition(false), _normalizedPositionDirty(false), _recursiveDirty(false)
{
    _director = Director::getInstance();
    _actionManager = _director->getActionManager();
    _actionManager->retain();
    _scheduler = _director->getScheduler();
    _scheduler->retain();
    _eventDispatcher = _director->getEventDispatcher();
    _eventDispatcher->retain();
}

// The node is checked for null because nothrow new gives null when allocation fails. A node whose
// init() fails is deleted, and deleting null is harmless. A returned node has been autoreleased.
Node* Node::create()
{
    auto* node = new (std::nothrow) Node();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

// Children outlive their parent only through other references, so their parent links are cleared
// here and must not point at this freed node.
Node::~Node()
{
    REEF_SAFE_RELEASE_NULL(_userObject);
    REEF_SAFE_RELEASE_NULL(_glProgramState);

    for (Node* child : _children) {
        child->_parent = nullptr;
    }

    // The components are removed while their container still exists, and only then is the
    // container deleted.
    removeAllComponents();
    delete _componentContainer;
    _componentContainer = nullptr;

    REEF_SAFE_RELEASE_NULL(_actionManager);
    REEF_SAFE_RELEASE_NULL(_scheduler);

    // The listeners are removed before the dispatcher reference is let go, because the call goes
    // through that dispatcher.
    _eventDispatcher->removeEventListenersForTarget(this);
    REEF_SAFE_RELEASE_NULL(_eventDispatcher);
}

bool Node::init() { return true; }

std::string Node::getDescription() const
{
    // "<Node | Tag = " is 14 characters and an int needs at most 11, so 48 bytes hold the text;
    // snprintf would truncate rather than overrun.
    char text[48];
    std::snprintf(text, sizeof(text), "<Node | Tag = %d", _tag);
    return text;
}

void Node::setTransformFlags()
{
    // Three separate flags. _transformUpdated makes the next visit remultiply the model-view and
    // pass FLAGS_TRANSFORM_DIRTY to the children. _transformDirty marks the cached node-to-parent
    // matrix as stale. _inverseDirty marks its cached inverse as stale.
    _transformUpdated = true;
    _transformDirty = true;
    _inverseDirty = true;
}

// ---- order ----

void Node::setLocalZOrder(int localZOrder)
{
    // The early return matters: reorderChild draws a new arrival stamp, so setting an unchanged Z
    // would move this node behind siblings that have the same Z.
    if (_localZOrder == localZOrder) {
        return;
    }
    _localZOrder = localZOrder;
    if (_parent != nullptr) {
        _parent->reorderChild(this, localZOrder);
    }
    // The dispatcher is told that this node's place in the drawing order changed, so that it can
    // order the listeners again.
    _eventDispatcher->setDirtyForNode(this);
}

void Node::setZOrder(int localZOrder) { setLocalZOrder(localZOrder); }

// Only the field changes. The parent's list is not marked for sorting and no stamp is drawn, so
// the new value affects the order only at the next sort that something else triggers.
void Node::setLocalZOrderWithoutReorder(int localZOrder) { _localZOrder = localZOrder; }

int Node::getLocalZOrder() const { return _localZOrder; }

int Node::getZOrder() const { return getLocalZOrder(); }

void Node::setGlobalZOrder(float globalZOrder)
{
    // Equal values are skipped, so the dispatcher is marked dirty only when the global order
    // really moves.
    if (_globalZOrder != globalZOrder) {
        _globalZOrder = globalZOrder;
        _eventDispatcher->setDirtyForNode(this);
    }
}

float Node::getGlobalZOrder() const { return _globalZOrder; }

// ---- transform values ----

void Node::setScaleX(float scaleX)
{
    if (_scaleX == scaleX) {
        return;
    }
    _scaleX = scaleX;
    setTransformFlags();
}

float Node::getScaleX() const { return _scaleX; }

void Node::setScaleY(float scaleY)
{
    if (_scaleY == scaleY) {
        return;
    }
    _scaleY = scaleY;
    setTransformFlags();
}

float Node::getScaleY() const { return _scaleY; }

void Node::setScaleZ(float scaleZ)
{
    if (_scaleZ == scaleZ) {
        return;
    }
    _scaleZ = scaleZ;
    setTransformFlags();
}

float Node::getScaleZ() const { return _scaleZ; }

void Node::setScale(float scale)
{
    // Returns early only when all three axes already match. Otherwise X, Y and Z all take the
    // value.
    if (_scaleX == scale && _scaleY == scale && _scaleZ == scale) {
        return;
    }
    _scaleX = _scaleY = _scaleZ = scale;
    setTransformFlags();
}

// Reports X alone, so after setScale(2, 3) this returns 2.
float Node::getScale() const { return _scaleX; }

void Node::setScale(float scaleX, float scaleY)
{
    // Z is left as it was. Only the two flat axes are compared and set.
    if (_scaleX == scaleX && _scaleY == scaleY) {
        return;
    }
    _scaleX = scaleX;
    _scaleY = scaleY;
    setTransformFlags();
}

void Node::setPosition(const Vec2& position) { setPosition(position.x, position.y); }

void Node::setNormalizedPosition(const Vec2& position)
{
    // The fraction is turned into points during the next visit (processParentFlags), against the
    // parent's content size at that time. For example (0.5, 0.5) in a 200 x 100 parent becomes
    // (100, 50).
    if (_normalizedPosition.equals(position)) {
        return;
    }
    _normalizedPosition = position;
    _usingNormalizedPosition = true;
    _normalizedPositionDirty = true;
    setTransformFlags();
}

const Vec2& Node::getPosition() const { return _position; }

const Vec2& Node::getNormalizedPosition() const { return _normalizedPosition; }

void Node::setPosition(float x, float y)
{
    if (_position.x == x && _position.y == y) {
        return;
    }
    // A position in points, once changed, switches the node back from normalized placement.
    _position.x = x;
    _position.y = y;
    setTransformFlags();
    _usingNormalizedPosition = false;
}

void Node::getPosition(float* x, float* y) const
{
    *x = _position.x;
    *y = _position.y;
}

void Node::setPositionX(float x) { setPosition(x, _position.y); }

float Node::getPositionX() const { return _position.x; }

void Node::setPositionY(float y) { setPosition(_position.x, y); }

float Node::getPositionY() const { return _position.y; }

void Node::setPosition3D(const Vec3& position)
{
    // Z is set first and X, Y second. Each call raises the transform flags on its own if its value
    // changed.
    setPositionZ(position.z);
    setPosition(position.x, position.y);
}

Vec3 Node::getPosition3D() const { return Vec3(_position.x, _position.y, _positionZ); }

void Node::setPositionZ(float positionZ)
{
    if (_positionZ == positionZ) {
        return;
    }
    _positionZ = positionZ;
    setTransformFlags();
}

void Node::setVertexZ(float vertexZ) { setPositionZ(vertexZ); }

float Node::getPositionZ() const { return _positionZ; }

float Node::getVertexZ() const { return getPositionZ(); }

void Node::setSkewX(float skewX)
{
    if (_skewX == skewX) {
        return;
    }
    _skewX = skewX;
    setTransformFlags();
}

float Node::getSkewX() const { return _skewX; }

void Node::setSkewY(float skewY)
{
    if (_skewY == skewY) {
        return;
    }
    _skewY = skewY;
    setTransformFlags();
}

float Node::getSkewY() const { return _skewY; }

void Node::setAnchorPoint(const Vec2& anchorPoint)
{
    if (anchorPoint.equals(_anchorPoint)) {
        return;
    }
    _anchorPoint = anchorPoint;
    // The anchor in points follows both the fraction and the content size. A content size of 100 x
    // 40 with anchor (0.5, 0.5) gives (50, 20), and setContentSize keeps the pair in step.
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    setTransformFlags();
}

const Vec2& Node::getAnchorPoint() const { return _anchorPoint; }

const Vec2& Node::getAnchorPointInPoints() const { return _anchorPointInPoints; }

void Node::setContentSize(const Size& contentSize)
{
    if (contentSize.equals(_contentSize)) {
        return;
    }
    _contentSize = contentSize;
    _anchorPointInPoints.set(_contentSize.width * _anchorPoint.x, _contentSize.height * _anchorPoint.y);
    setTransformFlags();
    // This makes the next visit pass FLAGS_CONTENT_SIZE_DIRTY down, so children with normalized
    // positions recompute theirs.
    _contentSizeDirty = true;
}

const Size& Node::getContentSize() const { return _contentSize; }

void Node::setVisible(bool visible)
{
    if (visible == _visible) {
        return;
    }
    _visible = visible;
    if (_visible) {
        // The model-view was not refreshed while the node was hidden.
        setTransformFlags();
    }
}

bool Node::isVisible() const { return _visible; }

void Node::setRotation(float rotation)
{
    if (_rotationZ_X == rotation) {
        return;
    }
    // Both rotation skews take the angle, which keeps them equal so that rebuildRotationQuat folds
    // the Z turn into the quaternion.
    _rotationZ_X = _rotationZ_Y = rotation;
    setTransformFlags();
    rebuildRotationQuat();
}

float Node::getRotation() const { return _rotationZ_X; }

void Node::setRotation3D(const Vec3& rotation)
{
    if (_rotationX == rotation.x && _rotationY == rotation.y && _rotationZ_X == rotation.z) {
        return;
    }
    // All three angles are replaced together, and the Z angle goes into both skews.
    setTransformFlags();
    _rotationX = rotation.x;
    _rotationY = rotation.y;
    _rotationZ_X = _rotationZ_Y = rotation.z;
    rebuildRotationQuat();
}

Vec3 Node::getRotation3D() const { return Vec3(_rotationX, _rotationY, _rotationZ_X); }

void Node::setRotationQuat(const Quaternion& quat)
{
    // No equality check: the quaternion is always stored and the Euler angles are recomputed from
    // it.
    _rotationQuat = quat;
    rebuildRotationAngles();
    setTransformFlags();
}

Quaternion Node::getRotationQuat() const { return _rotationQuat; }

void Node::setRotationSkewX(float rotationX)
{
    if (_rotationZ_X == rotationX) {
        return;
    }
    // Only the X skew changes. When it no longer equals the Y skew, the quaternion drops its Z
    // turn and makeGeneralTransform applies the skewed rotation instead.
    _rotationZ_X = rotationX;
    setTransformFlags();
    rebuildRotationQuat();
}

void Node::setRotationX(float rotationX) { setRotationSkewX(rotationX); }

float Node::getRotationSkewX() const { return _rotationZ_X; }

float Node::getRotationX() const { return getRotationSkewX(); }

void Node::setRotationSkewY(float rotationY)
{
    if (_rotationZ_Y == rotationY) {
        return;
    }
    _rotationZ_Y = rotationY;
    setTransformFlags();
    rebuildRotationQuat();
}

void Node::setRotationY(float rotationY) { setRotationSkewY(rotationY); }

float Node::getRotationSkewY() const { return _rotationZ_Y; }

float Node::getRotationY() const { return getRotationSkewY(); }

void Node::setIgnoreAnchorPointForPosition(bool ignore)
{
    if (ignore == _ignoreAnchorPointForPosition) {
        return;
    }
    _ignoreAnchorPointForPosition = ignore;
    setTransformFlags();
}

bool Node::isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }

void Node::rebuildRotationQuat()
{
    // Builds the quaternion from half-angles of the Euler turns. Z enters negated, so positive
    // node angles turn opposite to the quaternion's Z. For rotation 90 with no X or Y turn, halfZ
    // is -45 degrees in radians, giving (0, 0, -0.7071, 0.7071).
    const float halfX = _rotationX * kDegreesToRadians * 0.5f;
    const float halfY = _rotationY * kDegreesToRadians * 0.5f;
    // The quaternion carries the Z turn only while both rotation skews agree.
    const float halfZ = _rotationZ_X == _rotationZ_Y ? -_rotationZ_X * kDegreesToRadians * 0.5f : 0.0f;
    const float sx = std::sin(halfX), cx = std::cos(halfX);
    const float sy = std::sin(halfY), cy = std::cos(halfY);
    const float sz = std::sin(halfZ), cz = std::cos(halfZ);
    _rotationQuat.x = sx * cy * cz - cx * sy * sz;
    _rotationQuat.y = cx * sy * cz + sx * cy * sz;
    _rotationQuat.z = cx * cy * sz - sx * sy * cz;
    _rotationQuat.w = cx * cy * cz + sx * sy * sz;
}

void Node::rebuildRotationAngles()
{
    const float x = _rotationQuat.x, y = _rotationQuat.y, z = _rotationQuat.z, w = _rotationQuat.w;
    // This is the reverse of rebuildRotationQuat. Z is negated back to the node's sign and written
    // to both skews, so the skews are equal after a quaternion is set.
    _rotationX = std::atan2(2.0f * (y * z + x * w), 1.0f - 2.0f * (x * x + y * y)) * kRadiansToDegrees;
    float sinY = 2.0f * (y * w - x * z);
    _rotationY = std::asin(sinY) * kRadiansToDegrees;
    _rotationZ_X = _rotationZ_Y =
        -std::atan(2.0f * (x * y + z * w) / (1.0f - 2.0f * (y * y + z * z))) * kRadiansToDegrees;
}

// ---- children ----

void Node::addChild(Node* child) { addChild(child, child ? child->getLocalZOrder() : 0, child ? child->_name : ""); }

// With no name argument, the child's current name is kept; it is reapplied through the name path,
// which leaves its tag alone.
void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->_name : ""); }

void Node::addChild(Node* child, int localZOrder, int tag)
{
    if (!canAdopt(child)) {
        return;
    }
    // The tag path sets the tag and leaves the child's name as it was.
    addChildCommon(child, localZOrder, tag, "", true);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (!canAdopt(child)) {
        return;
    }
    // The name path sets the name and leaves the tag as it was; INVALID_TAG is passed but not used
    // when setTag is false.
    addChildCommon(child, localZOrder, INVALID_TAG, name, false);
}

// Refuses three cases: a null child, a child that already has a parent, and a cycle. For the cycle
// check the walk runs from this node up to the root. With A holding B holding C, C->addChild(A)
// visits C, B and A, meets the child and refuses.
bool Node::canAdopt(const Node* child) const
{
    if (child == nullptr) {
        log("Node::addChild: the child is null");
        return false;
    }
    if (child->_parent != nullptr) {
        log("Node::addChild: the child already has a parent");
        return false;
    }
    for (const Node* ancestor = this; ancestor != nullptr; ancestor = ancestor->_parent) {
        if (ancestor == child) {
            log("Node::addChild: a node cannot be added to itself or to one of its descendants");
            return false;
        }
    }
    return true;
}

void Node::addChildCommon(Node* child, int localZOrder, int tag, const std::string& name, bool setTag)
{
    // Room is reserved on the first insert only; later growth is left to the vector.
    if (_children.empty()) {
        _children.reserve(kInitialChildCapacity);
    }
    _transformUpdated = true;
    // The list is sorted lazily on the next visit, so the new child appears in Z order from then
    // on, not at once.
    _reorderChildDirty = true;
    _children.pushBack(child);
    // The Z value is written directly and not through setLocalZOrder, which would call back into a
    // reorder on a parent that is not yet set.
    child->_localZOrder = localZOrder;
    if (setTag) {
        child->setTag(tag);
    } else {
        child->setName(name);
    }
    child->setParent(this);
    // The stamp is drawn after the child is linked, so among equal Z the newest child sorts last.
    child->setOrderOfArrival(nextOrderOfArrival());

    // A child is entered only when this node is already on stage. Otherwise it enters later, with
    // this node, through onEnter.
    if (_running) {
        child->onEnter();
        // The child may have been taken out again by its own enter callback.
        if (_isTransitionFinished && child->_parent == this) {
            child->onEnterTransitionDidFinish();
        }
    }

    // A new child takes this node's displayed colour and opacity only where cascading is on.
    // updateCascade* recomputes this node and, through it, every child.
    if (_cascadeColorEnabled) {
        updateCascadeColor();
    }
    if (_cascadeOpacityEnabled) {
        updateCascadeOpacity();
    }
}

Node* Node::getChildByTag(int tag) const
{
    // Returns the first match in the list's current order, which is Z order only as of the last
    // sort. Null entries are skipped.
    for (Node* child : _children) {
        if (child && child->_tag == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const
{
    // The stored hash is compared first, so the full string comparison runs only on likely
    // matches. setName keeps _hashOfName in step with _name.
    const size_t hash = std::hash<std::string>()(name);
    for (Node* child : _children) {
        if (child->_hashOfName == hash && child->_name.compare(name) == 0) {
            return child;
        }
    }
    return nullptr;
}

void Node::enumerateChildren(const std::string& name, const std::function<bool(Node*)>& callback) const
{
    // Both markers are recognised on the path as given; a path made only of a marker stays a pattern.
    const size_t length = name.length();
    size_t start = 0;
    size_t end = length;
    bool searchRecursively = false;
    // Example: "//a/.." (length 6) is recursive with start 2, and its "/.." end sets end to 3. The
    // pattern becomes "a", then gets the prefix and reads "[[:alnum:]]+/a". The minimum lengths
    // keep a bare "//" or "/.." from counting as a marker.
    if (length >= 3 && name.compare(0, 2, "//") == 0) {
        searchRecursively = true;
        start = 2;
    }
    bool searchFromParent = false;
    if (length >= 4 && name.compare(length - 3, 3, "/..") == 0) {
        searchFromParent = true;
        end = length - 3;
    }

    std::string pattern = end > start ? name.substr(start, end - start) : std::string();
    if (searchFromParent) {
        pattern.insert(0, "[[:alnum:]]+/");
    }

    if (searchRecursively) {
        doEnumerateRecursive(this, pattern, callback);
    } else {
        doEnumerate(pattern, callback);
    }
}

// Depth-first and pre-order: the whole path is tried against each node's direct children before
// its descendants are tried. The first callback that returns true ends the walk at every level.
bool Node::doEnumerateRecursive(const Node* node, const std::string& name,
                                const std::function<bool(Node*)>& callback) const
{
    if (node->doEnumerate(name, callback)) {
        return true;
    }
    for (Node* child : node->getChildren()) {
        if (doEnumerateRecursive(child, name, callback)) {
            return true;
        }
    }
    return false;
}

bool Node::doEnumerate(std::string name, const std::function<bool(Node*)>& callback) const
{
    const size_t slash = name.find('/');
    std::string segment = name;
    bool hasRest = false;
    if (slash != std::string::npos) {
        hasRest = true;
        segment = name.substr(0, slash);
        name.erase(0, slash + 1);
    }

    for (Node* child : getChildren()) {
        bool matched = false;
        try {
            // regex_match must match the whole name, so the segment "a" matches "a" but not "ab".
            // The expression is compiled again for each child.
            matched = std::regex_match(child->_name, std::regex(segment));
        } catch (const std::regex_error&) {
            // A pattern that is not a valid expression matches nothing.
            log("Node::enumerateChildren: \"%s\" is not a valid regular expression", segment.c_str());
            // Returning false means "not stopped", so enumeration carries on among the other
            // siblings and subtrees. This bad segment is logged again wherever it is tried.
            return false;
        }
        if (!matched) {
            continue;
        }
        if (!hasRest) {
            if (callback(child)) {
                return true;
            }
        } else if (child->doEnumerate(name, callback)) {
            return true;
        }
    }
    return false;
}

ssize_t Node::getChildrenCount() const { return _children.size(); }

void Node::setParent(Node* parent)
{
    // Raising the transform flags is required because the node's world placement depends on the
    // new parent even when its own values are unchanged.
    _parent = parent;
    setTransformFlags();
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup)
{
    if (_parent != nullptr) {
        _parent->removeChild(this, cleanup);
    }
}

void Node::removeChild(Node* child, bool cleanup)
{
    if (_children.empty()) {
        return;
    }
    // getIndex gives -1 when the node is not among the children, and such a node is left alone.
    const ssize_t index = _children.getIndex(child);
    if (index != -1) {
        detachChild(child, index, cleanup);
    }
}

void Node::removeChildByTag(int tag, bool cleanup)
{
    Node* child = getChildByTag(tag);
    if (child != nullptr) {
        removeChild(child, cleanup);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanup)
{
    Node* child = getChildByName(name);
    if (child != nullptr) {
        removeChild(child, cleanup);
    }
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) { detachAll(_children, cleanup); }

void Node::detachAll(Vector<Node*>& children, bool cleanup)
{
    // A snapshot: exit and cleanup callbacks may change the list while it is walked.
    const Vector<Node*> snapshot(children);
    // A child that a callback already removed or moved to another parent is skipped, so it is not
    // exited or cleaned up twice.
    for (Node* child : snapshot) {
        if (child->_parent != this) {
            continue;
        }
        // Exit is called only on a running node, with the transition notice first, as in
        // detachChild. Cleanup stops the child's actions and scheduled callbacks.
        if (_running) {
            child->onExitTransitionDidStart();
            child->onExit();
        }
        if (cleanup) {
            child->cleanup();
        }
        child->setParent(nullptr);
    }
    // Children that a callback added meanwhile stay; every child detached above leaves the list.
    for (Node* child : snapshot) {
        if (child->_parent == nullptr) {
            children.eraseObject(child);
        }
    }
}

void Node::detachChild(Node* child, ssize_t index, bool doCleanup)
{
    // Kept alive across the callbacks, which may drop other references to it.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) {
        child->cleanup();
    }
    child->setParent(nullptr);
    // The callbacks may have moved the child within the list.
    if (index >= _children.size() || _children.at(index) != child) {
        index = _children.getIndex(child);
    }
    if (index != -1) {
        _children.erase(index);
    }
    // The release balances the retain taken before the callbacks. The list's own reference was
    // dropped by erase.
    child->release();
}

void Node::reorderChild(Node* child, int localZOrder)
{
    // A new stamp puts the child after every sibling of equal Z once the list is sorted. With two
    // Z 0 siblings stamped 5 and 6, reordering the first gives it a larger stamp, so it now
    // follows the other.
    if (child == nullptr) {
        return;
    }
    _reorderChildDirty = true;
    child->setOrderOfArrival(nextOrderOfArrival());
    child->_localZOrder = localZOrder;
}

void Node::sortAllChildren()
{
    // Sorts only when an insert or reorder marked the list, so an unchanged list costs one test
    // per visit.
    if (_reorderChildDirty) {
        std::sort(_children.begin(), _children.end(), compareChildOrder);
        _reorderChildDirty = false;
    }
}

// ---- identity ----

int Node::getTag() const { return _tag; }

void Node::setTag(int tag) { _tag = tag; }

std::string Node::getName() const { return _name; }

void Node::setName(const std::string& name)
{
    _name = name;
    // The hash is refreshed with every name, because getChildByName relies on it matching the
    // name.
    _hashOfName = std::hash<std::string>()(name);
}

void Node::setUserData(void* userData) { _userData = userData; }

void Node::setUserObject(Ref* userObject)
{
    // The new object is retained before the old one is released, so passing the current object
    // again does not free it in between.
    REEF_SAFE_RETAIN(userObject);
    REEF_SAFE_RELEASE(_userObject);
    _userObject = userObject;
}

// ---- program state ----

void Node::setGLProgramState(GLProgramState* glProgramState)
{
    // The equality check keeps a state that is already set from being released, and possibly
    // freed, before it would be retained again.
    if (glProgramState == _glProgramState) {
        return;
    }
    REEF_SAFE_RELEASE(_glProgramState);
    _glProgramState = glProgramState;
    REEF_SAFE_RETAIN(_glProgramState);
}

void Node::setGLProgram(GLProgram* glProgram)
{
    if (_glProgramState != nullptr && _glProgramState->getGLProgram() == glProgram) {
        return;
    }
    REEF_SAFE_RELEASE(_glProgramState);
    // The state returned for this program is retained as this node's own reference; it is released
    // when replaced and in the destructor.
    _glProgramState = GLProgramState::getOrCreateWithGLProgram(glProgram);
    REEF_SAFE_RETAIN(_glProgramState);
}

GLProgram* Node::getGLProgram() const { return _glProgramState ? _glProgramState->getGLProgram() : nullptr; }

// ---- lifecycle ----

bool Node::isRunning() const { return _running; }

void Node::forEachChildSafely(const Vector<Node*>& children, const std::function<void(Node*)>& visitor)
{
    if (children.empty()) {
        return;
    }
    // Retained: a callback may remove (and so release) any child while the walk goes on.
    const Vector<Node*> snapshot(children);
    // A child is visited only while this node is still its parent, so a child that an earlier
    // callback removed or moved is passed over.
    for (Node* child : snapshot) {
        if (child->_parent == this) {
            visitor(child);
        }
    }
}

void Node::onEnter()
{
    // The node's own callback runs before its children enter, and resume() and the running flag
    // come after them.
    if (_extras != nullptr && _extras->onEnterCallback) {
        _extras->onEnterCallback();
    }
    _isTransitionFinished = false;

    // Children added by a callback during the walk were not entered by the insert (this node is not
    // running yet), so the walk repeats until every child has entered once.
    std::unordered_set<Node*> entered;
    // keepAlive holds every entered child until the loop ends. No address in the set can therefore
    // be freed and reused by a newly added child, which the set would then wrongly skip. The loop
    // stops after a pass that enters no child.
    Vector<Node*> keepAlive;
    bool enteredAny = true;
    while (enteredAny) {
        enteredAny = false;
        forEachChildSafely(_children, [&](Node* child) {
            if (entered.insert(child).second) {
                keepAlive.pushBack(child);
                child->onEnter();
                enteredAny = true;
            }
        });
    }

    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish()
{
    // The flag is set before the children are told, so children added from here on get the notice
    // straight from addChildCommon.
    if (_extras != nullptr && _extras->onEnterTransitionDidFinishCallback) {
        _extras->onEnterTransitionDidFinishCallback();
    }
    _isTransitionFinished = true;
    forEachChildSafely(_children, [](Node* child) { child->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart()
{
    if (_extras != nullptr && _extras->onExitTransitionDidStartCallback) {
        _extras->onExitTransitionDidStartCallback();
    }
    forEachChildSafely(_children, [](Node* child) { child->onExitTransitionDidStart(); });
}

void Node::onExit()
{
    if (_extras != nullptr && _extras->onExitCallback) {
        _extras->onExitCallback();
    }
    // The node is paused and marked not running before its children exit.
    pause();
    _running = false;
    forEachChildSafely(_children, [](Node* child) { child->onExit(); });
}

void Node::cleanup()
{
    // Only this node's actions and callbacks are stopped here; every current child is then cleaned
    // up the same way.
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely(_children, [](Node* child) { child->cleanup(); });
}

// ---- drawing ----

void Node::draw(Renderer* /*renderer*/, const Mat4& /*transform*/, uint32_t /*flags*/) {}

// Draws with the model-view from the last visit, flagged as dirty so the draw treats the transform
// as changed.
void Node::draw() { draw(_director->getRenderer(), _modelViewTransform, FLAGS_TRANSFORM_DIRTY); }

// Entry point for a root: its parent transform is the director's current model-view matrix.
void Node::visit() { visit(_director->getRenderer(), _director->getMatrix(kModelViewStack), FLAGS_TRANSFORM_DIRTY); }

void Node::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    // A hidden node skips its whole subtree, transforms included, which is why setVisible(true)
    // raises the transform flags.
    if (!_visible) {
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);

    // The node's model-view is pushed onto the director's stack for the time its subtree is drawn,
    // and popped at the end.
    _director->pushMatrix(kModelViewStack);
    _director->loadMatrix(kModelViewStack, _modelViewTransform);

    const bool visibleByCamera = isVisitableByVisitingCamera();
    if (!_children.empty()) {
        sortAllChildren();
        ssize_t i = 0;
        // Relies on the sort just made. Children with negative Z are drawn first, then this node,
        // then the rest. With children at Z -1, 0 and 2 the order is -1, self, 0, 2.
        for (; i < _children.size(); ++i) {
            Node* child = _children.at(i);
            if (child != nullptr && child->getLocalZOrder() < 0) {
                child->visit(renderer, _modelViewTransform, flags);
            } else {
                break;
            }
        }
        if (visibleByCamera) {
            draw(renderer, _modelViewTransform, flags);
        }
        // The count is read once. Children added while later siblings are visited wait for the
        // next frame.
        const ssize_t count = _children.size();
        for (; i < count; ++i) {
            // Fetches the child twelve places ahead so its memory is in cache when its turn comes,
            // and only while that index is in range.
            if (i + kPrefetchChildrenAhead < count) {
                prefetchForVisit(_children.at(i + kPrefetchChildrenAhead));
            }
            Node* child = _children.at(i);
            if (child != nullptr) {
                child->visit(renderer, _modelViewTransform, flags);
            }
        }
    } else if (visibleByCamera) {
        draw(renderer, _modelViewTransform, flags);
    }

    _director->popMatrix(kModelViewStack);
}

uint32_t Node::processParentFlags(const Mat4& parentTransform, uint32_t parentFlags)
{
    // Recomputed when the parent's size changed or the fraction was set. For example (0.5, 0.25)
    // in a 400 x 200 parent gives (200, 50). Without a parent the position is kept but the flag is
    // still cleared.
    if (_usingNormalizedPosition && ((parentFlags & FLAGS_CONTENT_SIZE_DIRTY) != 0 || _normalizedPositionDirty)) {
        if (_parent != nullptr) {
            const Size& size = _parent->getContentSize();
            _position.x = _normalizedPosition.x * size.width;
            _position.y = _normalizedPosition.y * size.height;
        }
        setTransformFlags();
        _normalizedPositionDirty = false;
    }

    uint32_t flags = parentFlags;
    // The returned flags combine the parent's dirt with this node's own, so a moved node makes
    // every descendant remultiply too.
    flags |= _transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0;
    flags |= _contentSizeDirty ? FLAGS_CONTENT_SIZE_DIRTY : 0;

    // A clean node keeps the model-view it had last frame, as long as neither it nor any ancestor
    // changed.
    if ((flags & FLAGS_DIRTY_MASK) != 0) {
        if (_transformDirty && _transformUpdated && visitMayMakeTransform()) {
            // Moved since its last visit: likely to move again before anything else asks for its
            // transform, so it is made for this product and not cached (caching would write two
            // more of the node's lines every frame). A node that stays still is cached on its next
            // visit, or whenever its transform is asked for.
            // Most such nodes are flat: their transform is not stored to be read back, but goes
            // into the product from registers.
            FlatTransform flat;
            if (makeFlatTransform(&flat, &_modelViewTransform)) {
                // _modelViewTransform is only the output here. The flat transform's values are
                // taken from registers, not from it.
                multiplyByFlat(parentTransform, flat, &_modelViewTransform);
            } else {
                // The general transform was made where the product goes (which saves making an
                // identity for nothing in the common case above).
                const Mat4 local = _modelViewTransform;
                multiplyByLocal(parentTransform, local, &_modelViewTransform);
            }
        } else {
            multiplyByLocal(parentTransform, getNodeToParentTransform(), &_modelViewTransform);
        }
    }
    // The per-visit flags are cleared only after the children's flags have been derived, and those
    // go down through the return value.
    _transformUpdated = false;
    _contentSizeDirty = false;
    return flags;
}

bool Node::isVisitableByVisitingCamera() const
{
    const Camera* camera = Camera::getVisitingCamera();
    // With no camera being visited every node counts as visible; otherwise the node's mask must
    // share a bit with the camera's flag.
    return camera == nullptr || (camera->getCameraFlag() & _cameraMask) != 0;
}

void Node::setCameraMask(unsigned short mask, bool applyChildren)
{
    _cameraMask = mask;
    if (applyChildren) {
        // The mask is passed down to every descendant when asked, not only to direct children.
        for (Node* child : _children) {
            child->setCameraMask(mask, applyChildren);
        }
    }
}

Scene* Node::getScene() const
{
    // A node with no parent returns null even when it is a Scene itself; only a reachable root is
    // tested.
    if (_parent == nullptr) {
        return nullptr;
    }
    Node* root = _parent;
    while (root->_parent != nullptr) {
        root = root->_parent;
    }
    return dynamic_cast<Scene*>(root);
}

Rect Node::getBoundingBox() const
{
    const Rect rect(0.0f, 0.0f, _contentSize.width, _contentSize.height);
    // The content rectangle from (0, 0) is mapped through the node-to-parent transform, so the
    // result is in the parent's coordinates.
    return rectApplyAffineTransform(rect, getNodeToParentAffineTransform());
}

Rect Node::boundingBox() const { return getBoundingBox(); }

// ---- services ----

void Node::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (dispatcher == _eventDispatcher) {
        return;
    }
    // Listeners are removed from the old dispatcher and are not added to the new one.
    _eventDispatcher->removeEventListenersForTarget(this);
    REEF_SAFE_RETAIN(dispatcher);
    REEF_SAFE_RELEASE(_eventDispatcher);
    _eventDispatcher = dispatcher;
}

void Node::setActionManager(ActionManager* actionManager)
{
    if (actionManager == _actionManager) {
        return;
    }
    // Actions are stopped while _actionManager still points at the old manager, which is where
    // they live.
    stopAllActions();
    REEF_SAFE_RETAIN(actionManager);
    REEF_SAFE_RELEASE(_actionManager);
    _actionManager = actionManager;
}

Action* Node::runAction(Action* action)
{
    if (action == nullptr) {
        log("Node::runAction: the action is null");
        return nullptr;
    }
    // A node that is not running adds the action paused, and onEnter's resume() starts it.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }

void Node::setScheduler(Scheduler* scheduler)
{
    if (scheduler == _scheduler) {
        return;
    }
    // This is done before the switch, so the old scheduler drops this node's callbacks.
    unscheduleAllCallbacks();
    REEF_SAFE_RETAIN(scheduler);
    REEF_SAFE_RELEASE(_scheduler);
    _scheduler = scheduler;
}

void Node::scheduleUpdate() { scheduleUpdateWithPriority(0); }

// Registered paused when the node is off stage, and resumed in onEnter.
void Node::scheduleUpdateWithPriority(int priority) { _scheduler->scheduleUpdate(this, priority, !_running); }

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::schedule(SEL_SCHEDULE selector) { schedule(selector, 0.0f); }

void Node::schedule(SEL_SCHEDULE selector, float interval)
{
    _scheduler->schedule(selector, this, interval, REEF_REPEAT_FOREVER, 0.0f, !_running);
}

void Node::scheduleOnce(SEL_SCHEDULE selector, float delay)
{
    // A repeat count of 0 with the given delay: the selector is scheduled for one call after the
    // delay.
    _scheduler->schedule(selector, this, 0.0f, 0, delay, !_running);
}

void Node::unschedule(SEL_SCHEDULE selector)
{
    // Null selectors are ignored so that nothing reaches the scheduler with them.
    if (selector == nullptr) {
        return;
    }
    _scheduler->unschedule(selector, this);
}

void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

void Node::resume()
{
    // Resumes the same three services that pause() stops, for this node only and not for its
    // children.
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

void Node::pause()
{
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

void Node::update(float delta)
{
    // Components are ticked only when any exist, so a node without them pays one test.
    if (_componentContainer != nullptr && !_componentContainer->isEmpty()) {
        _componentContainer->visit(delta);
    }
}

// ---- transforms ----

void Node::updateTransform()
{
    // The base node only passes the call to every child.
    for (Node* child : _children) {
        child->updateTransform();
    }
}

const Mat4& Node::getNodeToParentTransform() const
{
    // Rebuilt lazily on request and cached until a setter marks it dirty again. The members it
    // writes are changed from a const method.
    if (_transformDirty) {
        makeNodeToParentTransform(&_transform);
        _transformDirty = false;
    }
    return _transform;
}

void Node::makeNodeToParentTransform(Mat4* out) const
{
    FlatTransform flat;
    // On the general path makeFlatTransform has already written the matrix into out; only the flat
    // form needs storing.
    if (makeFlatTransform(&flat, out)) {
        flat.store(out);
    }
}

void Node::FlatTransform::store(Mat4* out) const
{
    float* m = out->m;
#if defined(__SSE2__)
    // A column at a time from registers: one staged in memory element by element would be read back
    // in wider pieces than it was written in, which stalls.
    _mm_storeu_ps(m, _mm_setr_ps(scaleX, zeroX, zeroX, 0.0f));
    // Column-major: translation goes in elements 12 to 14. The zero-like terms are kept as 0 *
    // scale so they carry the same sign of zero as the general path would give: a scale of -1
    // stores -0.0f.
    _mm_storeu_ps(m + 4, _mm_setr_ps(zeroY, scaleY, zeroY, 0.0f));
    _mm_storeu_ps(m + 8, _mm_setr_ps(zeroZ, zeroZ, scaleZ, 0.0f));
    _mm_storeu_ps(m + 12, _mm_setr_ps(x, y, z, 1.0f));
#else
    const float columns[16] = {scaleX, zeroX, zeroX, 0.0f, zeroY, scaleY, zeroY, 0.0f,
                               zeroZ,  zeroZ, scaleZ, 0.0f, x,     y,      z,     1.0f};
    std::memcpy(m, columns, sizeof(columns));
#endif
}

inline bool Node::makeFlatTransform(FlatTransform* flat, Mat4* general) const
{
    // Compared bit for bit, as two words (a call to memcmp otherwise).
    uint64_t rotation[2];
    uint64_t notTurned[2];
    std::memcpy(rotation, &_rotationQuat, sizeof(rotation));
    std::memcpy(notTurned, &kNotTurned, sizeof(notTurned));
    // Any difference in bits, including a zero of the other sign, counts as turned and sends the
    // node down the general path.
    const bool turned = rotation[0] != notTurned[0] || rotation[1] != notTurned[1];
    const float z = _positionZ;
    const float scaleZ = _scaleZ;
    const bool needsSkewMatrix = _skewX != 0.0f || _skewY != 0.0f;

    float x = _position.x;
    float y = _position.y;
    // An ignored anchor moves the position by the anchor in points, so the node's corner stays
    // where it would be with a zero anchor.
    if (_ignoreAnchorPointForPosition) {
        x += _anchorPointInPoints.x;
        y += _anchorPointInPoints.y;
    }
    const Vec2 anchorPoint(_anchorPointInPoints.x * _scaleX, _anchorPointInPoints.y * _scaleY);
    // Example: position (100, 50), content 40 x 20, anchor (0.5, 0.5), scale 2. The anchor in
    // points is (20, 10), scaled to (40, 20), so x, y become (60, 30). The local anchor (20, 10)
    // then maps to 2 x 20 + 60 = 100 and 2 x 10 + 30 = 50.
    if (!needsSkewMatrix && !_anchorPointInPoints.equals(Vec2::ZERO)) {
        x -= anchorPoint.x;
        y -= anchorPoint.y;
    }

    // The general matrix is needed for a quaternion turn, unequal rotation skews, a skew or an
    // additional transform. Anything else is only moved, scaled and anchored.
    if (turned || _rotationZ_X != _rotationZ_Y || needsSkewMatrix || _useAdditionalTransform) {
        makeGeneralTransform(turned, needsSkewMatrix, x, y, anchorPoint, general);
        return false;
    }
    // The common case in 2D, a node moved, scaled and anchored and nothing more: the general form
    // from the identity, with the same sums and products (so the same bits), the products by the
    // identity's ones left out.
    const float ax = -anchorPoint.x;
    const float ay = -anchorPoint.y;
    flat->scaleX = _scaleX;
    flat->scaleY = _scaleY;
    flat->scaleZ = scaleZ;
    flat->zeroX = 0.0f * _scaleX;
    flat->zeroY = 0.0f * _scaleY;
    flat->zeroZ = 0.0f * scaleZ;
    // The anchor taken off in makeFlatTransform is added back here, so with the example above
    // flat.x is (-40 + 0) + (60 + 40) = 60, the same as the general path.
    flat->x = (ax + 0.0f * ay) + (x + anchorPoint.x);
    flat->y = (0.0f * ax + ay) + (y + anchorPoint.y);
    flat->z = (0.0f * ax + 0.0f * ay) + z;
    return true;
}

void Node::makeGeneralTransform(bool turned, bool needsSkewMatrix, float x, float y, const Vec2& anchorPoint,
                                Mat4* out) const
{
    const float z = _positionZ;
    // Built in a local and stored once: reading back what was just stored element by element stalls.
    // A node that is not turned starts from the identity, which is what the quaternion's matrix then
    // is, bit for bit.
    Mat4 local;
    if (turned) {
        Mat4::createRotation(_rotationQuat, &local);
    }
    float* m = local.m;

    if (_rotationZ_X != _rotationZ_Y) {
        // Unequal skews turn the two axes separately: a skewed rotation instead of the quaternion's Z turn.
        const float radiansX = -_rotationZ_X * kDegreesToRadians;
        const float radiansY = -_rotationZ_Y * kDegreesToRadians;
        const float cx = std::cos(radiansX), sx = std::sin(radiansX);
        const float cy = std::cos(radiansY), sy = std::sin(radiansY);
        // The first two rows of each column are turned: the X axis by the Y skew and the Y axis by
        // the X skew. Unturned, with rotationSkewX 30 and rotationSkewY 0, column 1 becomes (0.5,
        // 0.866) and column 0 stays (1, 0).
        for (int column = 0; column < 3; ++column) {
            const float p = m[column * 4];
            const float q = m[column * 4 + 1];
            m[column * 4] = cy * p - sx * q;
            m[column * 4 + 1] = sy * p + cx * q;
        }
    }

    // translation(x + anchor, y + anchor, z) x rotation x translation(-anchor), written out: the
    // rotation's last row and column are (0, 0, 0, 1), so the first product only sets the last
    // column, and the second adds the turned anchor to it (the same sums a 4 x 4 product makes,
    // without its terms that are exactly zero).
    m[12] = x + anchorPoint.x;
    m[13] = y + anchorPoint.y;
    m[14] = z;
    for (int row = 0; row < 3; ++row) {
        m[12 + row] = (m[row] * -anchorPoint.x + m[4 + row] * -anchorPoint.y) + m[12 + row];
    }
    // Scaling the columns after the translation is made gives the same result as scaling first,
    // because the anchor used there was already scaled. A factor of exactly 1 is skipped.
    if (_scaleX != 1.0f) {
        m[0] *= _scaleX;
        m[1] *= _scaleX;
        m[2] *= _scaleX;
    }
    if (_scaleY != 1.0f) {
        m[4] *= _scaleY;
        m[5] *= _scaleY;
        m[6] *= _scaleY;
    }
    if (_scaleZ != 1.0f) {
        m[8] *= _scaleZ;
        m[9] *= _scaleZ;
        m[10] *= _scaleZ;
    }
    *out = local;
    m = out->m;

    if (needsSkewMatrix) {
        Mat4 skew;
        // The skew matrix starts as the identity. Element 1 shears Y by X through tan(skewY), and
        // element 4 shears X by Y through tan(skewX).
        skew.m[1] = std::tan(_skewY * kDegreesToRadians);
        skew.m[4] = std::tan(_skewX * kDegreesToRadians);
        *out = *out * skew;
        // On the skew path the anchor was not taken off earlier, so it is taken off here through
        // the sheared and scaled columns.
        if (!_anchorPointInPoints.equals(Vec2::ZERO)) {
            m[12] += -(m[4] * _anchorPointInPoints.y) - m[0] * _anchorPointInPoints.x;
            m[13] += -(m[5] * _anchorPointInPoints.y) - m[1] * _anchorPointInPoints.x;
        }
    }

    // Multiplied on the right, so the extra transform acts on local points before everything
    // above. _extras exists because setAdditionalTransform created it.
    if (_useAdditionalTransform) {
        *out = *out * _extras->additionalTransform;
    }
}

AffineTransform Node::getNodeToParentAffineTransform() const
{
    AffineTransform result;
    // Read from the cached matrix, so the affine form is rebuilt lazily too.
    affineTransformFromMatrix(getNodeToParentTransform(), &result);
    return result;
}

void Node::setNodeToParentTransform(const Mat4& transform)
{
    // The given matrix replaces the computed one and the dirty flag is cleared. It lasts only
    // until a setter marks the transform dirty, when it is rebuilt from the node's values.
    _transform = transform;
    _transformDirty = false;
    _transformUpdated = true;
    _inverseDirty = true;
}

AffineTransform Node::nodeToParentTransform() const { return getNodeToParentAffineTransform(); }

const Mat4& Node::getParentToNodeTransform() const
{
    Extras& cold = extras();
    // The inverse lives in the rarely used block, which is created on first call, and is
    // recomputed only after a transform change.
    if (_inverseDirty) {
        cold.inverse = getNodeToParentTransform().getInversed();
        _inverseDirty = false;
    }
    return cold.inverse;
}

AffineTransform Node::getParentToNodeAffineTransform() const
{
    AffineTransform result;
    affineTransformFromMatrix(getParentToNodeTransform(), &result);
    return result;
}

AffineTransform Node::parentToNodeTransform() const { return getParentToNodeAffineTransform(); }

Mat4 Node::getNodeToWorldTransform() const
{
    Mat4 result = getNodeToParentTransform();
    // Each ancestor's matrix is multiplied on the left, giving root x ... x parent x node. Only
    // the node-to-parent matrices are used, not the visit's model-view, so the result is current
    // between frames.
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        result = ancestor->getNodeToParentTransform() * result;
    }
    return result;
}

AffineTransform Node::getNodeToWorldAffineTransform() const
{
    AffineTransform result = getNodeToParentAffineTransform();
    for (const Node* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->getParent()) {
        // Concatenated with the node's transform on the left, the affine form's order for the same
        // root-to-node chain.
        result = affineTransformConcat(result, ancestor->getNodeToParentAffineTransform());
    }
    return result;
}

AffineTransform Node::nodeToWorldTransform() const { return getNodeToWorldAffineTransform(); }

Mat4 Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().getInversed(); }

AffineTransform Node::getWorldToNodeAffineTransform() const
{
    return affineTransformInvert(getNodeToWorldAffineTransform());
}

AffineTransform Node::worldToNodeTransform() const { return getWorldToNodeAffineTransform(); }

void Node::setAdditionalTransform(const Mat4* additionalTransform)
{
    // A null pointer switches the extra transform off. A stored one is kept in the block but no
    // longer used.
    if (additionalTransform == nullptr) {
        _useAdditionalTransform = false;
    } else {
        extras().additionalTransform = *additionalTransform;
        _useAdditionalTransform = true;
    }
    setTransformFlags();
}

Mat4 Node::transform(const Mat4& parentTransform)
{
    Mat4 result;
    multiplyByLocal(parentTransform, getNodeToParentTransform(), &result);
    return result;
}

inline void Node::multiplyByFlat(const Mat4& parentTransform, const FlatTransform& flat, Mat4* result)
{
    // What multiplyByLocal does with the matrix the flat transform stands for, without making it.
    const bool flatMatrix =
        flat.zeroX == 0.0f && flat.zeroY == 0.0f && flat.zeroZ == 0.0f && flat.scaleZ == 1.0f && flat.z == 0.0f;
    if (!flatMatrix) {
        Mat4 local;
        flat.store(&local);
        *result = parentTransform * local;
        return;
    }
    multiplyFlat(parentTransform.m, flat.scaleX, flat.zeroX, flat.zeroY, flat.scaleY, flat.x, flat.y, result->m);
}

void Node::multiplyByLocal(const Mat4& parentTransform, const Mat4& local, Mat4* result)
{
    const float* c = local.m;
    // The local counts as flat when its third column is (0, 0, 1, 0) and its other columns end in
    // (0, 0), (0, 0) and (0, 1), the shape multiplyFlat needs.
    const bool flat = c[2] == 0.0f && c[3] == 0.0f && c[6] == 0.0f && c[7] == 0.0f && c[8] == 0.0f &&
                      c[9] == 0.0f && c[10] == 1.0f && c[11] == 0.0f && c[14] == 0.0f && c[15] == 1.0f;
    if (!flat) {
        *result = parentTransform * local;
        return;
    }
    // Read an element at a time, as it was just written (a wider read of it stalls).
    multiplyFlat(parentTransform.m, c[0], c[1], c[4], c[5], c[12], c[13], result->m);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const
{
    Mat4 worldToNode = getNodeToWorldTransform();
    // inverse() reports a matrix that cannot be inverted, as when a scale along the chain is 0.
    if (!worldToNode.inverse()) {
        // A node scaled to nothing covers no point of the world: the answer lies in no rectangle,
        // so hit tests through it fail instead of mapping every point onto one.
        const float nowhere = std::numeric_limits<float>::quiet_NaN();
        // Comparisons with NaN are all false, so a rectangle test on this point fails.
        return Vec2(nowhere, nowhere);
    }
    Vec3 result;
    // w = 1, so the translation applies to the point.
    worldToNode.transformVector(worldPoint.x, worldPoint.y, 0.0f, 1.0f, &result);
    return Vec2(result.x, result.y);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const
{
    Vec3 result;
    getNodeToWorldTransform().transformVector(nodePoint.x, nodePoint.y, 0.0f, 1.0f, &result);
    return Vec2(result.x, result.y);
}

Vec2 Node::convertTouchToNodeSpace(Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

// ---- components ----

bool Node::addComponent(Component* component)
{
    if (_componentContainer == nullptr) {
        // The container is made on the first add and deleted by the destructor.
        _componentContainer = new ComponentContainer(this);
    }
    return _componentContainer->add(component);
}

bool Node::removeComponent(const std::string& name)
{
    return _componentContainer != nullptr && _componentContainer->remove(name);
}

bool Node::removeComponent(Component* component)
{
    return _componentContainer != nullptr && _componentContainer->remove(component);
}

void Node::removeAllComponents()
{
    if (_componentContainer != nullptr) {
        _componentContainer->removeAll();
    }
}

Component* Node::getComponent(const std::string& name)
{
    return _componentContainer != nullptr ? _componentContainer->get(name) : nullptr;
}

// ---- colour and opacity ----

uint8_t Node::getOpacity() const { return _realOpacity; }

uint8_t Node::getDisplayedOpacity() const { return _displayedOpacity; }

void Node::setOpacity(uint8_t opacity)
{
    // The real and displayed values both take the opacity, then the cascade recomputes the
    // displayed one from the parent.
    _displayedOpacity = _realOpacity = opacity;
    updateCascadeOpacity();
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity)
{
    // Example: real 128 under a parent showing 200 gives 128 x 200 / 255 = 100.39, truncated to
    // 100. Children follow only while this node cascades.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255.0);
    updateColor();
    if (_cascadeOpacityEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedOpacity(_displayedOpacity);
        }
    }
}

bool Node::isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }

void Node::setCascadeOpacityEnabled(bool cascadeOpacityEnabled)
{
    if (_cascadeOpacityEnabled == cascadeOpacityEnabled) {
        return;
    }
    _cascadeOpacityEnabled = cascadeOpacityEnabled;
    if (cascadeOpacityEnabled) {
        updateCascadeOpacity();
    } else {
        disableCascadeOpacity();
    }
}

void Node::updateCascadeOpacity()
{
    uint8_t parentOpacity = 255;
    // A parent counts only if it cascades itself; otherwise this node shows its own opacity
    // against full 255.
    if (_parent != nullptr && _parent->isCascadeOpacityEnabled()) {
        parentOpacity = _parent->getDisplayedOpacity();
    }
    updateDisplayedOpacity(parentOpacity);
}

void Node::disableCascadeOpacity()
{
    // The node shows its own value, and each child is recomputed against 255, so this node no
    // longer affects them.
    _displayedOpacity = _realOpacity;
    for (Node* child : _children) {
        child->updateDisplayedOpacity(255);
    }
}

const Color3B& Node::getColor() const { return _realColor; }

const Color3B& Node::getDisplayedColor() const { return _displayedColor; }

void Node::setColor(const Color3B& color)
{
    _displayedColor = _realColor = color;
    updateCascadeColor();
}

void Node::updateDisplayedColor(const Color3B& parentColor)
{
    // Each channel is scaled separately and truncated: real (255, 128, 0) under (128, 128, 128)
    // shows (128, 64, 0).
    _displayedColor.r = static_cast<uint8_t>(_realColor.r * parentColor.r / 255.0);
    _displayedColor.g = static_cast<uint8_t>(_realColor.g * parentColor.g / 255.0);
    _displayedColor.b = static_cast<uint8_t>(_realColor.b * parentColor.b / 255.0);
    updateColor();
    if (_cascadeColorEnabled) {
        for (Node* child : _children) {
            child->updateDisplayedColor(_displayedColor);
        }
    }
}

bool Node::isCascadeColorEnabled() const { return _cascadeColorEnabled; }

void Node::setCascadeColorEnabled(bool cascadeColorEnabled)
{
    if (_cascadeColorEnabled == cascadeColorEnabled) {
        return;
    }
    _cascadeColorEnabled = cascadeColorEnabled;
    if (cascadeColorEnabled) {
        updateCascadeColor();
    } else {
        disableCascadeColor();
    }
}

void Node::updateCascadeColor()
{
    Color3B parentColor = Color3B(255, 255, 255);
    // As with opacity, a parent's colour counts only while that parent cascades; otherwise white
    // leaves the node's own colour unchanged.
    if (_parent != nullptr && _parent->isCascadeColorEnabled()) {
        parentColor = _parent->getDisplayedColor();
    }
    updateDisplayedColor(parentColor);
}

void Node::disableCascadeColor()
{
    // Each child is recomputed against white, so this node's colour stops reaching them.
    for (Node* child : _children) {
        child->updateDisplayedColor(Color3B(255, 255, 255));
    }
}

// The base node ignores the setting and reports false.
void Node::setOpacityModifyRGB(bool /*value*/) {}

bool Node::isOpacityModifyRGB() const { return false; }

}  // namespace reef
