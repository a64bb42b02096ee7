// The displays of one bone: builds one entry per display of the bone data and switches the current one.
#pragma once

#include "armature/BoneData.h"
#include "armature/DecorativeDisplay.h"
#include "base/Vector.h"
#include "math/Rect.h"

namespace armature {

class Bone;

class DisplayManager : public reef::Ref {
public:
    DisplayManager();
    ~DisplayManager() override;

    bool init(Bone* bone);

    virtual void initDisplayList(BoneData* boneData);
    // Shows display `index`; a negative index hides the display; an index past the list is ignored.
    void changeDisplayWithIndex(int index, bool force);
    virtual void setCurrentDecorativeDisplay(DecorativeDisplay* decoDisplay);
    virtual DecorativeDisplay* getCurrentDecorativeDisplay() const { return _currentDecoDisplay; }
    virtual DecorativeDisplay* getDecorativeDisplayByIndex(int index) const;
    const reef::Vector<DecorativeDisplay*>& getDecorativeDisplayList() const { return _decoDisplayList; }

    reef::Node* getDisplayRenderNode() const { return _displayRenderNode; }
    int getDisplayRenderNodeType() const { return _displayRenderNodeType; }
    int getCurrentDisplayIndex() const { return _displayIndex; }

    virtual void setVisible(bool visible);
    virtual bool isVisible() const { return _visible; }
    virtual bool containPoint(reef::Vec2& point);
    virtual bool containPoint(float x, float y);
    reef::Rect getBoundingBox() const;

    virtual void setForceChangeDisplay(bool force) { _forceChangeDisplay = force; }
    virtual bool isForceChangeDisplay() const { return _forceChangeDisplay; }

private:
    reef::Vector<DecorativeDisplay*> _decoDisplayList;
    reef::Node* _displayRenderNode = nullptr;  // retained
    int _displayRenderNodeType = CS_DISPLAY_MAX;
    DecorativeDisplay* _currentDecoDisplay = nullptr;
    int _displayIndex = -1;
    bool _forceChangeDisplay = false;
    bool _visible = true;
    Bone* _bone = nullptr;
};

}  // namespace armature
