/*
 * Checks how reef::Ref counts references and how autorelease pools, reef::Vector and reef::Map
 * take and give up references. Probe raises a shared counter when constructed and lowers it when
 * destroyed, so each test can read how many objects are alive at every step. The fixture zeroes
 * that counter in SetUp and clears the current pool in TearDown. Objects a test autoreleased but
 * never saw freed therefore die before the next test starts counting.
 */
#include <gtest/gtest.h>

#include "base/AutoreleasePool.h"
#include "base/Map.h"
#include "base/Ref.h"
#include "base/Vector.h"

namespace {

// Counts live instances so that tests can see exactly when objects die.
class Probe : public reef::Ref {
public:
    static int alive;
    Probe() { ++alive; }
    ~Probe() override { --alive; }
    // Returns an object whose single reference belongs to the current pool; a caller that keeps it
    // past the next clear must retain it first.
    static Probe* create()
    {
        auto* p = new Probe();
        p->autorelease();
        return p;
    }
};
int Probe::alive = 0;

class RefTest : public ::testing::Test {
protected:
    void SetUp() override { Probe::alive = 0; }
    void TearDown() override { reef::PoolManager::getInstance()->getCurrentPool()->clear(); }
    reef::AutoreleasePool* pool() { return reef::PoolManager::getInstance()->getCurrentPool(); }
};

TEST_F(RefTest, IdsIncreaseByOnePerObjectWhateverItsClass)
{
    struct Other : reef::Ref {};
    auto* a = new Probe();
    auto* b = new Other();
    auto* c = new Probe();
    EXPECT_EQ(b->_ID, a->_ID + 1);
    EXPECT_EQ(c->_ID, b->_ID + 1);
    // A new object starts at count 1 and nothing else holds it here, so each of the three is
    // released by hand.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    b->release();
    c->release();
}

TEST_F(RefTest, FactoryObjectLivesUntilThePoolIsCleared)
{
    Probe* kept = Probe::create();
    Probe::create();
    // kept goes to count 2; clearing drops one reference from each listed object, so the other
    // Probe reaches 0 and dies while kept stays at 1.
    kept->retain();
    EXPECT_EQ(Probe::alive, 2);
    pool()->clear();
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, AutoreleasedTwiceLosesTwoReferences)
{
    auto* p = new Probe();
    p->retain();
    p->autorelease();
    p->autorelease();
    // Each autorelease lists the object once more, so the single clear below releases it twice and
    // count 2 falls to 0.
    EXPECT_EQ(pool()->size(), 2u);
    pool()->clear();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, ObjectAutoreleasedDuringClearWaitsForTheNextClear)
{
    struct Chain : reef::Ref {
        Probe* next = nullptr;
        // Runs while the pool is being cleared; the checks below show the Probe is listed for the
        // next clear rather than released in this one.
        ~Chain() override { next->autorelease(); }
    };
    auto* chain = new Chain();
    chain->next = new Probe();
    chain->autorelease();
    pool()->clear();
    EXPECT_EQ(Probe::alive, 1);
    EXPECT_EQ(pool()->size(), 1u);
    pool()->clear();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, NestedPoolBecomesCurrentWhileItLives)
{
    reef::AutoreleasePool* outer = pool();
    {
        reef::AutoreleasePool inner("inner");
        EXPECT_EQ(pool(), &inner);
        Probe::create();
        EXPECT_EQ(Probe::alive, 1);
    }
    EXPECT_EQ(Probe::alive, 0);
    EXPECT_EQ(pool(), outer);
}

TEST_F(RefTest, VectorRetainsWhatItHolds)
{
    auto* a = new Probe();
    auto* b = new Probe();
    {
        reef::Vector<Probe*> v;
        v.pushBack(a);
        v.pushBack(b);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        {
            reef::Vector<Probe*> copy(v);
            EXPECT_EQ(a->getReferenceCount(), 3u);
            EXPECT_EQ(b->getReferenceCount(), 3u);
        }
        v.eraseObject(a);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        // After the erase, index 0 holds b, so replace releases b (2 to 1) and retains a (1 to 2).
        v.replace(0, a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        EXPECT_EQ(b->getReferenceCount(), 1u);
        // Self-assignment keeps the counts; made through a reference, as the compiler warns at `v = v`.
        auto& same = v;
        v = same;
        EXPECT_EQ(a->getReferenceCount(), 2u);
    }
    EXPECT_EQ(a->getReferenceCount(), 1u);
    a->release();
    b->release();
    EXPECT_EQ(Probe::alive, 0);
}

TEST_F(RefTest, MapInsertReplacesAndEraseReportsRemoval)
{
    auto* a = new Probe();
    auto* b = new Probe();
    {
        reef::Map<std::string, Probe*> m;
        m.insert("k", a);
        EXPECT_EQ(a->getReferenceCount(), 2u);
        // Inserting under a key already present releases the old value and retains the new one.
        m.insert("k", b);
        EXPECT_EQ(a->getReferenceCount(), 1u);
        EXPECT_EQ(b->getReferenceCount(), 2u);
        EXPECT_EQ(m.at("k"), b);
        EXPECT_EQ(m.erase("absent"), 0u);
        EXPECT_EQ(m.size(), 1);
        m.insert("other", a);
        EXPECT_EQ(m.erase("other"), 1u);
        EXPECT_EQ(a->getReferenceCount(), 1u);
    }
    EXPECT_EQ(b->getReferenceCount(), 1u);
    a->release();
    b->release();
}

TEST_F(RefTest, PoolManagerTeardownReleasesWhatThePoolStillLists)
{
    Probe::create();
    Probe::create();
    reef::PoolManager::destroyInstance();
    EXPECT_EQ(Probe::alive, 0);
}

}  // namespace
