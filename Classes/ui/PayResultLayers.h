// Makes the result layer of a payment outcome (success, waiting or failure, filled from the
// outcome) and lays it over the running scene at z 5 as "resultLayer".
#pragma once

#include "ui/PayTypes.h"

namespace reef {
class Node;
}

class PayResultLayers {
public:
    // The filled layer, or null when it could not be made.
    static reef::Node* make(const PayResultInfo& info);
    // Makes the layer and adds it to the running scene; false when there is none or no scene.
    static bool show(const PayResultInfo& info);
    // Makes the payment client open these layers for its cashier replies.
    static void installInClient();
};
