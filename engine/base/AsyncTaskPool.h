// A process-wide pool of background workers, one per kind of task, that run work off the main thread
// and hand each task's callback back to the main thread through the scheduler's queue.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <utility>

#include "base/Macros.h"

namespace reef {

class Scheduler;

class AsyncTaskPool {
public:
    // One worker per kind of task; tasks of one kind run one at a time in the order queued.
    enum class TaskType { TASK_IO = 0, TASK_NETWORK, TASK_OTHER, TASK_MAX_TYPE };

    // Receives the opaque parameter given with the task; runs on the main thread.
    using TaskCallBack = std::function<void(void*)>;

    // Creates the pool and its workers on first use. Main thread only.
    static AsyncTaskPool* getInstance();
    // Stops and joins every worker (dropping work not yet started) and frees the pool; harmless when no
    // pool exists. Main thread only, never from inside a task.
    static void destroyInstance();

    REEF_DISALLOW_COPY_AND_ASSIGN(AsyncTaskPool)

    // The scheduler whose main-thread queue delivers the callbacks (retained). Set it on the main
    // thread before queuing work; without one, finished tasks' callbacks wait until the pool is destroyed.
    void setScheduler(Scheduler* scheduler);

    // Runs the task on the worker of its kind; afterwards the callback, when set, is called with the
    // parameter on the main thread during a scheduler update.
    void enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam, const std::function<void()>& task);

    // One worker thread with its queue of tasks and its queue of callbacks waiting for the main thread.
    class WorkerSlot {
    public:
        explicit WorkerSlot(AsyncTaskPool* pool);
        // Stops the worker: drops queued tasks and callbacks unrun, wakes it and joins it.
        ~WorkerSlot();

        REEF_DISALLOW_COPY_AND_ASSIGN(WorkerSlot)

        void enqueue(const TaskCallBack& callback, void* callbackParam, const std::function<void()>& task);

    private:
        void workerLoop();
        // Worker side: files a finished task's callback and asks the main thread to deliver it.
        void postCallback(const TaskCallBack& callback, void* callbackParam);
        // Main-thread side: runs the oldest waiting callback.
        void deliverCallback();

        std::thread _thread;
        std::queue<std::function<void()>> _tasks;
        std::queue<std::pair<TaskCallBack, void*>> _callbacks;
        std::mutex _queueMutex;  // guards both queues and _stop
        std::condition_variable _condition;
        bool _stop = false;

        AsyncTaskPool* _pool;
        // Deliveries already queued on the scheduler check this token, so that they do nothing once the
        // slot is gone.
        std::shared_ptr<char> _aliveToken;
    };

private:
    static constexpr int kSlotCount = static_cast<int>(TaskType::TASK_MAX_TYPE);

    AsyncTaskPool();
    ~AsyncTaskPool();

    std::unique_ptr<WorkerSlot> _slots[kSlotCount];
    Scheduler* _scheduler = nullptr;
    std::mutex _schedulerMutex;  // workers read the scheduler while the main thread may set it
};

}  // namespace reef
