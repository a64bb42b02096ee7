// What a node that takes tweened values implements: a tween hands it each new value with the key it animates.
#pragma once

#include <string>

namespace reef {

class ActionTweenDelegate {
public:
    virtual ~ActionTweenDelegate() = default;
    virtual void updateTweenAction(float value, const std::string& key) = 0;
};

}  // namespace reef
