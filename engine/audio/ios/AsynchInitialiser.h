// The background operation that starts the shared audio manager.
#pragma once

#include "audio/linux/Operation.h"

namespace audio {
namespace ios {

class AsynchInitialiser : public standin::Operation {
public:
    void main() override;
};

}  // namespace ios
}  // namespace audio
