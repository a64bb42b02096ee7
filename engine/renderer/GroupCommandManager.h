// Hands out render queue ids to group commands and takes them back for reuse.
#pragma once

#include <unordered_map>

#include "base/Ref.h"

namespace reef {

class Renderer;

class GroupCommandManager : public Ref {
public:
    explicit GroupCommandManager(Renderer* renderer);
    ~GroupCommandManager() override = default;

    // A free id, or the id of a new queue the renderer creates when none is free.
    int getGroupID();
    void releaseGroupID(int groupID);

private:
    Renderer* _renderer;
    std::unordered_map<int, bool> _groupMapping;
};

}  // namespace reef
