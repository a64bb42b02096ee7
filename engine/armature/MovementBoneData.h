// The key frames of one bone in one movement (a track).
#pragma once

#include <string>

#include "armature/FrameData.h"
#include "base/Vector.h"

namespace armature {

class MovementBoneData : public reef::Ref {
public:
    static MovementBoneData* create();

    MovementBoneData();
    ~MovementBoneData() override;

    virtual bool init();

    void addFrameData(FrameData* frameData);
    // The key at `index`, or null outside the list.
    FrameData* getFrameData(int index);

    // Start offset of the track when looping, as a fraction of one pass.
    float delay = 0.0f;
    float scale = 1.0f;
    // Length of the track in frames.
    float duration = 0.0f;
    std::string name;
    reef::Vector<FrameData*> frameList;
};

}  // namespace armature
