#include "base/AsyncTaskPool.h"

#include "base/Scheduler.h"

namespace reef {

namespace {
AsyncTaskPool* s_asyncTaskPool = nullptr;
}  // namespace

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    if (!s_asyncTaskPool) {
        s_asyncTaskPool = new AsyncTaskPool();
    }
    return s_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance()
{
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

AsyncTaskPool::AsyncTaskPool()
{
    for (auto& slot : _slots) {
        slot = std::make_unique<WorkerSlot>(this);
    }
}

AsyncTaskPool::~AsyncTaskPool()
{
    // Every worker is joined before the scheduler it posts to is let go.
    for (int i = kSlotCount - 1; i >= 0; --i) {
        _slots[i].reset();
    }
    REEF_SAFE_RELEASE(_scheduler);
}

void AsyncTaskPool::setScheduler(Scheduler* scheduler)
{
    REEF_SAFE_RETAIN(scheduler);
    Scheduler* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        old = _scheduler;
        _scheduler = scheduler;
    }
    REEF_SAFE_RELEASE(old);
}

void AsyncTaskPool::enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                            const std::function<void()>& task)
{
    int index = static_cast<int>(type);
    if (index < 0 || index >= kSlotCount) {
        return;
    }
    _slots[index]->enqueue(callback, callbackParam, task);
}

// --- WorkerSlot ----------------------------------------------------------------------------------

AsyncTaskPool::WorkerSlot::WorkerSlot(AsyncTaskPool* pool) : _pool(pool), _aliveToken(std::make_shared<char>(0))
{
    // Started last, once every field the worker reads exists.
    _thread = std::thread(&WorkerSlot::workerLoop, this);
}

AsyncTaskPool::WorkerSlot::~WorkerSlot()
{
    {
        // Work not yet started is dropped unrun. Its function objects are destroyed after the lock is
        // released (so that whatever they own cannot deadlock against this slot) and before the join
        // (so that a running task waiting on something they own can finish). The opaque parameters
        // are not touched.
        std::queue<std::function<void()>> droppedTasks;
        std::queue<std::pair<TaskCallBack, void*>> droppedCallbacks;
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        std::swap(droppedTasks, _tasks);
        std::swap(droppedCallbacks, _callbacks);
    }
    _condition.notify_all();
    // Waits for the task the worker is running, if any; no lock is held meanwhile.
    if (_thread.joinable()) {
        _thread.join();
    }
}

void AsyncTaskPool::WorkerSlot::enqueue(const TaskCallBack& callback, void* callbackParam,
                                        const std::function<void()>& task)
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop) {
            return;
        }
        _tasks.emplace([this, callback, callbackParam, task]() {
            if (task) {
                task();
            }
            if (callback) {
                postCallback(callback, callbackParam);
            }
        });
    }
    _condition.notify_one();
}

void AsyncTaskPool::WorkerSlot::workerLoop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_stop) {
                return;
            }
            task = std::move(_tasks.front());
            _tasks.pop();
        }
        task();
    }
}

void AsyncTaskPool::WorkerSlot::postCallback(const TaskCallBack& callback, void* callbackParam)
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop) {
            return;
        }
        _callbacks.emplace(callback, callbackParam);
    }

    std::lock_guard<std::mutex> lock(_pool->_schedulerMutex);
    if (_pool->_scheduler) {
        std::weak_ptr<char> alive = _aliveToken;
        _pool->_scheduler->performFunctionInMainThread([this, alive]() {
            // Runs on the main thread, where the pool is also destroyed: the token cannot expire
            // between this check and the delivery.
            if (alive.lock()) {
                deliverCallback();
            }
        });
    }
}

void AsyncTaskPool::WorkerSlot::deliverCallback()
{
    std::pair<TaskCallBack, void*> entry;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_callbacks.empty()) {
            return;
        }
        entry = std::move(_callbacks.front());
        _callbacks.pop();
    }
    // Nothing of this slot is touched after the call: the callback may destroy the pool.
    entry.first(entry.second);
}

}  // namespace reef
