// Runs operations on background threads. The queue keeps every operation it was given until it is
// waited for or destroyed, so an operation and what it points to outlive its thread.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

namespace audio {
namespace standin {

class Operation;

class OperationQueue {
public:
    OperationQueue() = default;
    // Waits for every operation, then gives them up.
    ~OperationQueue();

    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    // Retains the operation (on the calling thread) and starts its main on a new thread.
    void addOperation(Operation* operation);
    // Blocks until every operation added so far has finished, then releases them on this thread.
    void waitUntilAllOperationsAreFinished();

private:
    struct Running {
        Operation* operation;
        std::thread thread;
    };
    std::mutex _mutex;
    std::vector<Running> _running;
};

}  // namespace standin
}  // namespace audio
