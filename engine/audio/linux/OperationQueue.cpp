/*
 * Starts one thread for each added operation and keeps the operation retained alongside its thread
 * until a wait joins the thread and releases the operation.
 */
#include "audio/linux/OperationQueue.h"

#include "audio/linux/Operation.h"

namespace audio {
namespace standin {

OperationQueue::~OperationQueue()
{
    waitUntilAllOperationsAreFinished();
}

void OperationQueue::addOperation(Operation* operation)
{
    if (!operation) {
        return;
    }
    // The retain happens before the thread starts, so the operation cannot be freed while main
    // runs.
    operation->retain();
    std::lock_guard<std::mutex> lock(_mutex);
    _running.push_back({operation, std::thread([operation] { operation->main(); })});
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::vector<Running> finished;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Swapping the list out means operations added during the wait are left for the next wait
        // or for the destructor.
        finished.swap(_running);
    }
    for (Running& r : finished) {
        r.thread.join();
        r.operation->release();
    }
}

}  // namespace standin
}  // namespace audio
