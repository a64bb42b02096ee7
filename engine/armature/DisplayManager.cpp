/*
 * At init, builds one DecorativeDisplay per display data of the bone, with its node made right
 * away, then shows at most one of them. setCurrentDecorativeDisplay swaps the retained render node
 * and links or unlinks child armatures. It also restarts particle systems, copies the bone's color
 * and opacity and the manager's visibility, and moves the active flag to the new display's
 * detector. changeDisplayWithIndex maps an index onto that swap. containPoint tests only sprite
 * displays.
 */
#include "armature/DisplayManager.h"

#include "2d/ParticleSystemQuad.h"
#include "armature/Armature.h"
#include "armature/Bone.h"
#include "armature/DisplayBuilder.h"
#include "armature/Skin.h"

namespace armature {

namespace {
// The child of a sprite display tested by containPoint.
constexpr int kContainPointChildTag = 0;
}

DisplayManager::DisplayManager() = default;

DisplayManager::~DisplayManager()
{
    _decoDisplayList.clear();
    if (_displayRenderNode != nullptr) {
        // The node is detached from its parent before the manager drops its reference.
        _displayRenderNode->removeFromParentAndCleanup(true);
        REEF_SAFE_RELEASE_NULL(_displayRenderNode);
    }
}

bool DisplayManager::init(Bone* bone)
{
    _bone = bone;
    // Needs a non-null bone; its bone data, which may be null, decides the display list.
    initDisplayList(bone->getBoneData());
    return true;
}

void DisplayManager::initDisplayList(BoneData* boneData)
{
    _decoDisplayList.clear();
    if (boneData == nullptr) {
        return;
    }
    for (DisplayData* displayData : boneData->displayDataList) {
        auto* decoDisplay = new DecorativeDisplay();
        decoDisplay->setDisplayData(displayData);
        DisplayBuilder::createDisplay(_bone, decoDisplay);
        _decoDisplayList.pushBack(decoDisplay);
        // Drops the creation reference, leaving the list as the entry's owner.
        decoDisplay->release();
    }
}

void DisplayManager::changeDisplayWithIndex(int index, bool force)
{
    // Stored even when the index is unchanged and nothing else happens.
    _forceChangeDisplay = force;
    if (_displayIndex == index) {
        return;
    }
    _displayIndex = index;
    // The current display is cleared only when a node is shown; otherwise _currentDecoDisplay
    // stays as it was.
    if (index < 0) {
        if (_displayRenderNode != nullptr) {
            _displayRenderNode->removeFromParentAndCleanup(true);
            setCurrentDecorativeDisplay(nullptr);
        }
        return;
    }
    // Example: with 3 displays, index 5 is recorded as the index while the previous display stays
    // shown.
    if (index < _decoDisplayList.size()) {
        setCurrentDecorativeDisplay(_decoDisplayList.at(index));
    }
}

void DisplayManager::setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay)
{
    // Keeping only the current detector active means updateTransform refreshes just its vertices.
    if (_currentDecoDisplay != nullptr && _currentDecoDisplay->getColliderDetector() != nullptr) {
        _currentDecoDisplay->getColliderDetector()->setActive(false);
    }
    _currentDecoDisplay = decoDisplay;
    if (_currentDecoDisplay != nullptr && _currentDecoDisplay->getColliderDetector() != nullptr) {
        _currentDecoDisplay->getColliderDetector()->setActive(true);
    }
    reef::Node* displayRenderNode = _currentDecoDisplay != nullptr ? _currentDecoDisplay->getDisplay() : nullptr;

    if (_displayRenderNode != nullptr) {
        // The bone forgets its child armature before that armature's node is dropped.
        if (dynamic_cast<Armature*>(_displayRenderNode) != nullptr) {
            _bone->setChildArmature(nullptr);
        }
        _displayRenderNode->removeFromParentAndCleanup(true);
        // Balances the retain taken when this node became current.
        _displayRenderNode->release();
    }
    _displayRenderNode = displayRenderNode;
    // No display, or a display whose build made no node, leaves the kind at CS_DISPLAY_MAX.
    if (_displayRenderNode == nullptr) {
        _displayRenderNodeType = CS_DISPLAY_MAX;
        return;
    }

    if (auto* armature = dynamic_cast<Armature*>(_displayRenderNode)) {
        _bone->setChildArmature(armature);
        armature->setParentBone(_bone);
    }
    // A particle system restarts each time it is shown.
    if (auto* particles = dynamic_cast<reef::ParticleSystemQuad*>(_displayRenderNode)) {
        particles->resetSystem();
    }

    _displayRenderNode->setColor(_bone->getDisplayedColor());
    _displayRenderNode->setOpacity(_bone->getDisplayedOpacity());
    // Released again when replaced or in the destructor.
    _displayRenderNode->retain();
    // The manager's visibility carries over, so a hidden bone stays hidden across display changes.
    _displayRenderNode->setVisible(_visible);
    // The kind is read from the display data, not from the node's class.
    _displayRenderNodeType = _currentDecoDisplay->getDisplayData()->displayType;
}

DecorativeDisplay* DisplayManager::getDecorativeDisplayByIndex(int index) const
{
    if (index < 0 || index >= _decoDisplayList.size()) {
        return nullptr;
    }
    return _decoDisplayList.at(index);
}

void DisplayManager::setVisible(bool visible)
{
    // With no node shown the call is dropped, _visible included, so the next display shown keeps
    // the old visibility.
    if (_displayRenderNode == nullptr) {
        return;
    }
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

bool DisplayManager::containPoint(reef::Vec2& point)
{
    // Only a visible, current sprite display can be hit.
    if (!_visible || _displayIndex < 0 || _currentDecoDisplay == nullptr ||
        _currentDecoDisplay->getDisplayData()->displayType != CS_DISPLAY_SPRITE || _displayRenderNode == nullptr) {
        return false;
    }
    // The hit area is the child tagged kContainPointChildTag, not the display node itself. Without
    // that child nothing is hit.
    reef::Node* child = _displayRenderNode->getChildByTag(kContainPointChildTag);
    if (child == nullptr) {
        return false;
    }
    // The point is moved into the child's space and tested against its content rectangle, which
    // starts at (0,0).
    const reef::Vec2 local = child->convertToNodeSpace(point);
    const reef::Size& size = child->getContentSize();
    return reef::Rect(0, 0, size.width, size.height).containsPoint(local);
}

bool DisplayManager::containPoint(float x, float y)
{
    reef::Vec2 point(x, y);
    return containPoint(point);
}

reef::Rect DisplayManager::getBoundingBox() const
{
    // An empty rectangle at the origin when no display is shown.
    return _displayRenderNode != nullptr ? _displayRenderNode->getBoundingBox() : reef::Rect(0, 0, 0, 0);
}

}  // namespace armature
