// One display of a bone: its node, its data and its collision contours.
#pragma once

#include "2d/Node.h"
#include "armature/ColliderDetector.h"
#include "armature/DisplayData.h"

namespace armature {

// The display manager keeps one of these per display data of a bone, and DisplayBuilder fills in
// its node and detector.
class DecorativeDisplay : public reef::Ref {
public:
    static DecorativeDisplay* create();

    DecorativeDisplay();
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }
    virtual void setDisplay(reef::Node* display);
    virtual reef::Node* getDisplay() const { return _display; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return _displayData; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return _colliderDetector; }

private:
    // A Skin, an Armature or a particle system, depending on the kind. It stays null when the
    // builder made nothing.
    reef::Node* _display = nullptr;
    DisplayData* _displayData = nullptr;
    // DisplayBuilder sets this for sprite displays whose texture data has contours.
    ColliderDetector* _colliderDetector = nullptr;
};

}  // namespace armature
