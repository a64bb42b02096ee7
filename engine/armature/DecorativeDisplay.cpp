/*
 * Holds references to the node, data and collider detector of one display. Each setter retains the
 * new object before releasing the old one, and the destructor releases all three. create returns
 * an autoreleased instance or null.
 */
#include "armature/DecorativeDisplay.h"

#include <new>

namespace armature {

DecorativeDisplay* DecorativeDisplay::create()
{
    auto* display = new (std::nothrow) DecorativeDisplay();
    if (display != nullptr && display->init()) {
        display->autorelease();
        return display;
    }
    delete display;
    return nullptr;
}

DecorativeDisplay::DecorativeDisplay() = default;

DecorativeDisplay::~DecorativeDisplay()
{
    REEF_SAFE_RELEASE(_display);
    REEF_SAFE_RELEASE(_displayData);
    REEF_SAFE_RELEASE(_colliderDetector);
}

void DecorativeDisplay::setDisplay(reef::Node* display)
{
    // Retaining first keeps the object alive when it is set again to the one already held.
    REEF_SAFE_RETAIN(display);
    REEF_SAFE_RELEASE(_display);
    _display = display;
}

void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    REEF_SAFE_RETAIN(data);
    REEF_SAFE_RELEASE(_displayData);
    _displayData = data;
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    REEF_SAFE_RETAIN(detector);
    REEF_SAFE_RELEASE(_colliderDetector);
    _colliderDetector = detector;
}

}  // namespace armature
