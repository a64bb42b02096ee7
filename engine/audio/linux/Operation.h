// A unit of work that an OperationQueue runs on a thread of its own.
#pragma once

#include "base/Ref.h"

namespace audio {
namespace standin {

class Operation : public reef::Ref {
public:
    // The work; runs on the queue's thread.
    virtual void main() = 0;
};

}  // namespace standin
}  // namespace audio
