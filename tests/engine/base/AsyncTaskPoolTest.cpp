#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/AsyncTaskPool.h"
#include "base/Scheduler.h"

namespace {

using reef::AsyncTaskPool;
using TaskType = reef::AsyncTaskPool::TaskType;

// A one-shot signal between threads.
class Latch {
public:
    void open()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _open = true;
        }
        _cv.notify_all();
    }
    void wait()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        _cv.wait(lock, [this] { return _open; });
    }

private:
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _open = false;
};

// Counts worker threads that have finished: a thread_local's destructor runs as its thread exits.
std::atomic<int> g_exitedWorkers{0};
struct ExitMarker {
    bool armed = false;
    ~ExitMarker()
    {
        if (armed) {
            g_exitedWorkers.fetch_add(1);
        }
    }
};
thread_local ExitMarker t_exitMarker;

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override { g_exitedWorkers = 0; }
    void TearDown() override
    {
        AsyncTaskPool::destroyInstance();
        scheduler->release();
    }
    // Runs scheduler frames until the condition holds (the test's timeout bounds a hang).
    template <class Pred>
    void updateUntil(Pred done)
    {
        while (!done()) {
            scheduler->update(0.0f);
            std::this_thread::yield();
        }
    }

    reef::Scheduler* scheduler = new reef::Scheduler();
};

TEST_F(AsyncTaskPoolTest, DestroyWithoutAPoolIsHarmless)
{
    AsyncTaskPool::destroyInstance();
    AsyncTaskPool::destroyInstance();
    auto* pool = AsyncTaskPool::getInstance();
    EXPECT_EQ(pool, AsyncTaskPool::getInstance());
}

TEST_F(AsyncTaskPoolTest, TasksRunOnWorkersAndCallbacksComeBackOnTheMainThreadInOrder)
{
    constexpr int kTasks = 50;
    const auto mainThread = std::this_thread::get_id();
    auto* pool = AsyncTaskPool::getInstance();
    pool->setScheduler(scheduler);

    std::vector<int> results(kTasks, -1);  // each written by its task, read by its callback
    std::vector<int> delivered;            // main thread only
    std::atomic<int> offMainThread{0};
    for (int i = 0; i < kTasks; ++i) {
        pool->enqueue(
            static_cast<TaskType>(i % 3),
            [&, mainThread](void* param) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                int* result = static_cast<int*>(param);
                int index = static_cast<int>(result - results.data());
                EXPECT_EQ(*result, index * index);
                delivered.push_back(index);
            },
            &results[i],
            [&, i, mainThread] {
                if (std::this_thread::get_id() != mainThread) {
                    offMainThread.fetch_add(1);
                }
                results[i] = i * i;
            });
    }
    updateUntil([&] { return delivered.size() == kTasks; });

    EXPECT_EQ(offMainThread.load(), kTasks);
    // Callbacks of one kind arrive in the order their tasks were queued.
    for (int type = 0; type < 3; ++type) {
        int last = -1;
        for (int index : delivered) {
            if (index % 3 == type) {
                EXPECT_GT(index, last);
                last = index;
            }
        }
    }
}

TEST_F(AsyncTaskPoolTest, TeardownDropsWorkNotStartedAndJoinsEveryWorker)
{
    auto* pool = AsyncTaskPool::getInstance();
    pool->setScheduler(scheduler);

    // The running task blocks until teardown drops the queued one: the dropped task's function object
    // opens the latch from its destructor, so the order is fixed without any sleeping.
    Latch started, dropped;
    struct OpensOnDestruction {
        explicit OpensOnDestruction(Latch* latch) : latch(latch) {}
        ~OpensOnDestruction() { latch->open(); }
        Latch* latch;
    };
    std::atomic<bool> blockerFinished{false};
    std::atomic<bool> queuedRan{false};
    bool callbackRan = false;
    int param = 7;

    pool->enqueue(TaskType::TASK_IO, nullptr, nullptr, [&] {
        t_exitMarker.armed = true;
        started.open();
        dropped.wait();
        blockerFinished = true;
    });
    {
        auto guard = std::make_shared<OpensOnDestruction>(&dropped);
        pool->enqueue(
            TaskType::TASK_IO, [&](void*) { callbackRan = true; }, &param,
            [&queuedRan, guard] { queuedRan = true; });
    }
    Latch networkRan;
    pool->enqueue(TaskType::TASK_NETWORK, nullptr, nullptr, [&] {
        t_exitMarker.armed = true;
        networkRan.open();
    });
    started.wait();
    networkRan.wait();

    AsyncTaskPool::destroyInstance();

    EXPECT_TRUE(blockerFinished) << "teardown waits for the running task";
    EXPECT_FALSE(queuedRan) << "work not started is dropped";
    // Both workers that ran a task had exited before destroyInstance returned.
    EXPECT_EQ(g_exitedWorkers.load(), 2);
    scheduler->update(0.0f);
    EXPECT_FALSE(callbackRan);
    EXPECT_EQ(param, 7);
}

TEST_F(AsyncTaskPoolTest, CallbacksQueuedOnTheSchedulerBeforeTeardownDoNothingAfterIt)
{
    auto* pool = AsyncTaskPool::getInstance();
    pool->setScheduler(scheduler);
    bool callbackRan = false;
    std::atomic<bool> secondRan{false};
    pool->enqueue(TaskType::TASK_OTHER, [&](void*) { callbackRan = true; }, nullptr, [] {});
    // One worker runs its tasks in order, so once the second has run the first's callback is posted.
    pool->enqueue(TaskType::TASK_OTHER, nullptr, nullptr, [&] { secondRan = true; });
    while (!secondRan) {
        std::this_thread::yield();
    }

    AsyncTaskPool::destroyInstance();
    scheduler->update(0.0f);  // runs the delivery posted for the destroyed pool
    EXPECT_FALSE(callbackRan);

    // A new pool works as the first did.
    pool = AsyncTaskPool::getInstance();
    pool->setScheduler(scheduler);
    pool->enqueue(TaskType::TASK_OTHER, [&](void*) { callbackRan = true; }, nullptr, [] {});
    updateUntil([&] { return callbackRan; });
}

}  // namespace
