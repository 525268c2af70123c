/*
 * Drives a pointer pool through an allocator that counts what it makes and destroys, so that reuse
 * shows as a count that stays put. The pool must hand out the last released object first, log and
 * ignore a release of what is not in use, and destroy at its end what it had made, free or not.
 * The log is read through the fixture's capturing logger.
 */
#include <QuenvarMemory/PtrPool.h>

#include "PagerFakes.h"

#include <memory>
#include <set>

namespace
{
    struct Object
    {
        int id;
    };

    // Counts what the pool makes and destroys; can be told to make nulls.
    class CountingAllocator : public qvMemory::Allocator<Object>, public qvMemory::Deallocator<Object>
    {
    public:
        Object* create() override
        {
            // Counted before the object is made, so ids start at 1 and a null counts too.
            ++made;
            return makeNull ? nullptr : new Object{made};
        }
        void destroy(Object* object) override
        {
            ++destroyed;
            // Recorded before the delete, while the pointer value is still valid. A multiset keeps
            // duplicates, so an object destroyed twice would show.
            destroyedObjects.insert(object);
            delete object;
        }

        int made = 0;
        int destroyed = 0;
        bool makeNull = false;
        std::multiset<Object*> destroyedObjects;
    };

    class PtrPoolTest : public qvMemoryTests::PagerTest
    {
    protected:
        // A fixture member, so it outlives the pool of each test, which calls destroy when it
        // ends.
        CountingAllocator counting;
    };

    TEST_F(PtrPoolTest, TheObjectReleasedLastIsTheNextHandedOut)
    {
        qvMemory::PtrPool<Object> pool(&counting, &counting);
        Object* a = pool.acquire();
        Object* b = pool.acquire();
        ASSERT_NE(a, b);
        pool.release(a);
        pool.release(b);
        // Released a then b, so b comes back first and a after it.
        EXPECT_EQ(pool.acquire(), b);
        EXPECT_EQ(pool.acquire(), a);
        EXPECT_EQ(counting.made, 2);
        // Both in use: the next one is new.
        Object* c = pool.acquire();
        EXPECT_EQ(counting.made, 3);
        EXPECT_EQ(c->id, 3);
        EXPECT_EQ(pool.getInUseCount(), 3u);
    }

    TEST_F(PtrPoolTest, ReleasingAnObjectNotHandedOutLogsAndChangesNothing)
    {
        qvMemory::PtrPool<Object> pool(&counting, &counting);
        Object* a = pool.acquire();
        // Lives on the stack: were the pool to take it in, it would later delete what new never
        // made.
        Object stranger{99};
        pool.release(&stranger);
        pool.release(a);
        // The first release took a out of use, so this one is treated like the stranger's and
        // gives the second message.
        pool.release(a);
        EXPECT_EQ(logger.messagesFrom("PtrPool"), (std::vector<std::string>{"Asked a release of object not from pool. Beware.",
                                                                              "Asked a release of object not from pool. Beware."}));
        EXPECT_EQ(pool.getInUseCount(), 0u);
        // The free list holds a once: two acquires give it and then a new object.
        EXPECT_EQ(pool.acquire(), a);
        EXPECT_NE(pool.acquire(), a);
        EXPECT_EQ(counting.made, 2);
    }

    TEST_F(PtrPoolTest, DestructionDestroysFreeAndInUseObjectsAlike)
    {
        Object* free = nullptr;
        Object* used = nullptr;
        {
            qvMemory::PtrPool<Object> pool(&counting, &counting);
            free = pool.acquire();
            used = pool.acquire();
            // Leaves one object free and one in use when the pool ends.
            pool.release(free);
            EXPECT_EQ(counting.destroyed, 0);
        }
        EXPECT_EQ(counting.destroyed, 2);
        EXPECT_EQ(counting.destroyedObjects, (std::multiset<Object*>{free, used}));
    }

    TEST_F(PtrPoolTest, ANullFromTheAllocatorIsPooledLikeAnyObject)
    {
        counting.makeNull = true;
        {
            qvMemory::PtrPool<Object> pool(&counting, &counting);
            EXPECT_EQ(pool.acquire(), nullptr);
            // Null is tracked as in use like any pointer, which is why its release below logs
            // nothing.
            EXPECT_TRUE(pool.isInUse(nullptr));
            pool.release(nullptr);
            EXPECT_TRUE(logger.entries.empty());
            EXPECT_EQ(pool.acquire(), nullptr);
            // The second acquire reused the pooled null instead of asking the allocator again.
            EXPECT_EQ(counting.made, 1);
        }
        EXPECT_EQ(counting.destroyed, 1);
    }
}
