// Makes the result layer of a payment outcome (success, waiting or failure, filled from the
// outcome) and lays it over the running scene at z 5 as "resultLayer".
#pragma once

#include "ui/PayTypes.h"

namespace reef {
class Node;
}

class PayResultLayers {
public:
    // Local z-order and name of a result layer in the scene it is laid over.
    static constexpr int kZOrder = 5;
    static constexpr const char* kName = "resultLayer";

    // The filled layer, or null when it could not be made.
    static reef::Node* make(const PayResultInfo& info);
    // Makes the layer and adds it to the running scene; false when there is none or no scene.
    static bool show(const PayResultInfo& info);
};
