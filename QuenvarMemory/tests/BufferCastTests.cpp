/*
 * Exercises the owning array BufferCast, the single-object owner UniquePtr and the non-owning
 * BufferView through small scenarios, then compares contents and object counts. The element types
 * do the bookkeeping: Tracked and Fragile count live objects, Counted adds up move constructions,
 * and Deleted reports its destruction to a counter owned by the test. Many scenarios run in an
 * inner block, so that the array's own destructor has finished before the last count is compared.
 * The static counters outlive a test, so a test must leave alive at zero and constructionsLeft
 * below zero for the next one.
 */
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/UniquePtr.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

using qvMemory::BufferCast;
using qvMemory::UniquePtr;

namespace
{
    // Counts live objects so that every construction is matched by one destruction.
    struct Tracked
    {
        static int alive;
        int value = 0;
        Tracked() { ++alive; }
        explicit Tracked(int v) : value(v) { ++alive; }
        Tracked(const Tracked& other) : value(other.value) { ++alive; }
        Tracked(Tracked&& other) noexcept : value(other.value) { ++alive; }
        // Assignment neither creates nor ends an object, so the defaulted operators rightly leave
        // alive unchanged.
        Tracked& operator=(const Tracked&) = default;
        Tracked& operator=(Tracked&&) = default;
        ~Tracked() { --alive; }
    };
    int Tracked::alive = 0;

    // Copies the elements into a vector, which gtest can compare and print whole; an empty array
    // gives an empty vector.
    std::vector<int> valuesOf(const BufferCast<int>& array)
    {
        return std::vector<int>(array.begin(), array.end());
    }

    // Owns memory (so the sanitizers see a leaked element) and fails its default construction on demand.
    struct Fragile
    {
        static int alive;
        static int constructionsLeft; // below 0: never fails
        qvMemory::String text;
        Fragile()
        {
            // Thrown before alive is raised: the destructor does not run for an object whose
            // constructor threw, so counting it first would leave alive one too high. A negative
            // limit only gets more negative below and never reaches this test for zero.
            if (constructionsLeft == 0)
                throw std::runtime_error("no more");
            --constructionsLeft;
            ++alive;
        }
        // Not subject to constructionsLeft, so a test can still build named elements while default
        // construction is set to fail.
        explicit Fragile(const char* t) : text(t) { ++alive; }
        Fragile(const Fragile& other) : text(other.text) { ++alive; }
        Fragile(Fragile&& other) noexcept : text(std::move(other.text)) { ++alive; }
        Fragile& operator=(const Fragile&) = default;
        Fragile& operator=(Fragile&&) = default;
        ~Fragile() { --alive; }
    };
    int Fragile::alive = 0;
    int Fragile::constructionsLeft = -1;

    // Counts its move constructions: how often an array moved its elements into a new block.
    struct Counted
    {
        static size_t moves;
        int value = 0;
        Counted() = default;
        explicit Counted(int v) : value(v) {}
        Counted(const Counted&) = default;
        Counted(Counted&& other) noexcept : value(other.value) { ++moves; }
        Counted& operator=(const Counted&) = default;
        // Move assignments are not counted; only constructing an element from another one raises
        // moves.
        Counted& operator=(Counted&&) = default;
    };
    size_t Counted::moves = 0;

    struct Node
    {
        int value = 0;
        // Node is still incomplete here, so BufferCast must be usable as a member without knowing
        // the size of its element type.
        BufferCast<Node> children;
    };

    // Raises a counter that lives outside the object, so the count can be read after the object is
    // gone. The counter must outlive every Deleted that points to it.
    struct Deleted
    {
        explicit Deleted(int* counter) : counter(counter) {}
        ~Deleted() { ++*counter; }
        int* counter;
    };
}

TEST(BufferCast, CountConstructorZeroFillsPlainTypes)
{
    BufferCast<double> values(3);
    EXPECT_EQ(values.getSize(), 3u);
    for (double v : values)
        EXPECT_EQ(v, 0.0);
    // Braces list the elements, while the parentheses above give a count: (3) makes three zeros,
    // {1, 2, 3} makes those three values.
    BufferCast<int> fromList{1, 2, 3};
    EXPECT_EQ(valuesOf(fromList), (std::vector<int>{1, 2, 3}));
    std::vector<int> source{4, 5};
    EXPECT_EQ(valuesOf(BufferCast<int>(source)), source);
    EXPECT_EQ(valuesOf(BufferCast<int>(source.data(), 1)), (std::vector<int>{4}));
}

TEST(BufferCast, EraseTable)
{
    struct Case
    {
        size_t index;
        size_t count;
        std::vector<int> expected;
    };
    // Each value equals its starting index, so the expected list shows which positions survived. A
    // count past the end is cut to what is there: {3, 10} removes the two elements 3 and 4. With
    // SIZE_MAX, index + count would wrap round to 2, so the end cannot be found by a plain sum.
    const Case cases[] = {
        {1, 2, {0, 3, 4}},
        {3, 10, {0, 1, 2}},
        {0, 5, {}},
        {2, 0, {0, 1, 2, 3, 4}},
        {0, 4, {4}},
        {3, SIZE_MAX, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        BufferCast<int> array{0, 1, 2, 3, 4};
        array.erase(c.index, c.count);
        EXPECT_EQ(valuesOf(array), c.expected) << "erase(" << c.index << ", " << c.count << ")";
    }
}

TEST(BufferCast, ResizeTableDestroysAndBuildsElements)
{
    struct Case
    {
        size_t from;
        size_t to;
    };
    for (const Case& c : {Case{4, 2}, Case{2, 5}, Case{3, 0}, Case{0, 3}, Case{3, 3}})
    {
        {
            BufferCast<Tracked> array(c.from);
            // Values start at 1 so that a kept element differs from a newly built one, which holds
            // 0. Going from 2 to 5 must give 1, 2, 0, 0, 0.
            for (size_t i = 0; i < c.from; ++i)
                array[i].value = int(i) + 1;
            array.resize(c.to);
            EXPECT_EQ(array.getSize(), c.to);
            EXPECT_EQ(Tracked::alive, int(c.to));
            for (size_t i = 0; i < c.to; ++i)
                EXPECT_EQ(array[i].value, i < c.from ? int(i) + 1 : 0);
        }
        EXPECT_EQ(Tracked::alive, 0);
    }
}

TEST(BufferCast, AppendCopiesOwningElementsAndReleasesIntermediates)
{
    {
        BufferCast<qvMemory::String> names;
        names.append(qvMemory::String("first"));
        names.append(qvMemory::String("second"));
        qvMemory::String third("third");
        names.append(third);
        ASSERT_EQ(names.getSize(), 3u);
        EXPECT_TRUE(names[0] == "first");
        EXPECT_TRUE(names[2] == "third");
        EXPECT_TRUE(third == "third");

        // An element of the array appended to the same array.
        names.append(names[0]);
        EXPECT_TRUE(names[3] == "first");
        EXPECT_TRUE(names[0] == "first");
        names.append(std::move(names[1]));
        EXPECT_TRUE(names[4] == "second");
    }
    {
        BufferCast<Tracked> array;
        array.append(Tracked(7));
        array.append(array[0]);
        EXPECT_EQ(array[1].value, 7);
        // Just the two elements remain: the temporary passed in and whatever append built on the
        // way have been destroyed.
        EXPECT_EQ(Tracked::alive, 2);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(BufferCast, AppendingGrowsTheCountByOneAndMovesEachElementAFewTimesOnly)
{
    // Moves counted while a list is built one element at a time: rebuilding the block on every append
    // moves n * (n - 1) / 2 elements for n appends; a block that doubles moves fewer than 2 n.
    for (size_t n : {1u, 5u, 1000u})
    {
        BufferCast<Counted> list;
        size_t moves = 0;
        for (size_t i = 0; i < n; ++i)
        {
            Counted::moves = 0;
            list.append(Counted(int(i)));
            moves += Counted::moves;
            ASSERT_EQ(list.getSize(), i + 1);
        }
        // For 1000 appends the limit is 2004 moves, whereas rebuilding the block each time would
        // take 499500.
        EXPECT_LT(moves, 2 * n + 4) << n;
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(list[i].value, int(i)) << n;
        // The room kept beyond the elements is no part of what the list holds or hands over.
        BufferCast<Counted> copy(list);
        EXPECT_EQ(copy.getSize(), n);
        list.erase(0, 1);
        EXPECT_EQ(list.getSize(), n - 1);
        const qvMemory::BufferCastDataDescriptor<Counted> handed = copy.relinquishDataOwnership();
        EXPECT_EQ(handed.count, n);
        EXPECT_EQ(handed.data[n - 1].value, int(n - 1));
        EXPECT_TRUE(copy.empty());
        // Freeing the block is enough here because Counted has a trivial destructor; Tracked
        // elements need theirs called first.
        std::free(handed.data);
    }
    {
        BufferCast<Tracked> tracked;
        for (int i = 0; i < 9; ++i)
            tracked.append(Tracked(i));
        EXPECT_EQ(Tracked::alive, 9) << "only the elements are built, not the room after them";
        BufferCast<Tracked> moved(std::move(tracked));
        EXPECT_TRUE(tracked.empty());
        EXPECT_EQ(moved.getSize(), 9u);
        // A moved-from array must still accept a new value.
        tracked = std::move(moved);
        EXPECT_EQ(tracked.getSize(), 9u);
        EXPECT_EQ(tracked.back().value, 8);
    }
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(BufferCast, AConstructorThatThrowsLeavesTheArrayAsItWas)
{
    auto texts = [](const BufferCast<Fragile>& array) {
        std::vector<std::string> result;
        for (const Fragile& f : array)
            result.emplace_back(f.text.getData() != nullptr ? f.text.getData() : "(released)");
        return result;
    };
    {
        // The third default construction throws. The two elements already built have to be
        // destroyed, although the array itself never came into being.
        Fragile::constructionsLeft = 2;
        EXPECT_THROW(BufferCast<Fragile>(3), std::runtime_error);
        EXPECT_EQ(Fragile::alive, 0);

        Fragile::constructionsLeft = -1;
        BufferCast<Fragile> array;
        array.append(Fragile("one"));
        array.append(Fragile("two"));
        // Growing from 2 to 4 needs two new elements and only one may be built, so the failure
        // comes part-way through.
        Fragile::constructionsLeft = 1;
        EXPECT_THROW(array.resize(4), std::runtime_error);
        EXPECT_EQ(texts(array), (std::vector<std::string>{"one", "two"}));
        EXPECT_EQ(Fragile::alive, 2);

        Fragile::constructionsLeft = 0;
        Fragile three("three");
        // The throw has to come from Fragile's default constructor, so append is expected to run
        // it before moving from the argument. The checks after it show that the argument keeps its
        // text, even when it is an element of the array itself.
        EXPECT_THROW(array.append(std::move(three)), std::runtime_error);
        EXPECT_TRUE(three.text == "three");
        EXPECT_THROW(array.append(std::move(array[0])), std::runtime_error);
        EXPECT_EQ(texts(array), (std::vector<std::string>{"one", "two"}));
        // The limit is static and would otherwise carry over into later uses of Fragile.
        Fragile::constructionsLeft = -1;
    }
    EXPECT_EQ(Fragile::alive, 0);
}

TEST(BufferCast, MadeBuildsEachElementOnceInOrderAndLeavesNothingWhenMakeThrows)
{
    {
        std::vector<size_t> asked;
        const BufferCast<Tracked> made = BufferCast<Tracked>::made(4, [&asked](size_t i) {
            asked.push_back(i);
            return Tracked(int(i) * 10);
        });
        EXPECT_EQ(asked, (std::vector<size_t>{0, 1, 2, 3}));
        ASSERT_EQ(made.getSize(), 4u);
        for (size_t i = 0; i < made.getSize(); ++i)
            EXPECT_EQ(made[i].value, int(i) * 10);
        EXPECT_EQ(Tracked::alive, 4);
        EXPECT_TRUE(BufferCast<Tracked>::made(0, [](size_t) { return Tracked(1); }).empty());
    }
    EXPECT_EQ(Tracked::alive, 0);
    EXPECT_THROW(BufferCast<Fragile>::made(3,
                                           [](size_t i) {
                                               // Two elements exist when the call for index 2
                                               // throws, and both must be destroyed before the
                                               // exception leaves made.
                                               if (i == 2)
                                                   throw std::runtime_error("no more");
                                               return Fragile("built");
                                           }),
                 std::runtime_error);
    EXPECT_EQ(Fragile::alive, 0);
}

TEST(BufferCast, CountsBeyondTheAddressSpaceRaiseOutOfMemory)
{
    // Multiplied by the 8 bytes of an element, this count wraps round to just 8 bytes. An
    // unchecked multiplication would therefore allocate a tiny block and succeed instead of
    // raising bad_alloc.
    const size_t tooMany = SIZE_MAX / sizeof(uint64_t) + 2;
    EXPECT_THROW({ BufferCast<uint64_t> huge(tooMany); }, std::bad_alloc);
    BufferCast<uint64_t> array{1, 2};
    EXPECT_THROW(array.resize(tooMany), std::bad_alloc);
    EXPECT_EQ(array.getSize(), 2u);
    EXPECT_EQ(array[1], 2u);
}

TEST(BufferCast, MoveAssignmentFromAListInsideAnElement)
{
    BufferCast<Node> list(1);
    list[0].children.resize(2);
    list[0].children[1].value = 7;
    list[0].children[1].children.resize(1);
    // The source lives inside an element that this assignment destroys. Its block must be taken
    // over before the old elements go, or the children would be lost with their parent.
    list = std::move(list[0].children);
    ASSERT_EQ(list.getSize(), 2u);
    EXPECT_EQ(list[1].value, 7);
    EXPECT_EQ(list[1].children.getSize(), 1u);
}

TEST(BufferCast, CopyAndMoveAssignment)
{
    BufferCast<int> a{1, 2, 3};
    BufferCast<int>& alias = a;
    // Self-assignment: releasing the old block before copying would destroy the source as well.
    a = alias;
    EXPECT_EQ(valuesOf(a), (std::vector<int>{1, 2, 3}));

    BufferCast<int> b{9};
    b = a;
    EXPECT_EQ(valuesOf(b), valuesOf(a));
    b = BufferCast<int>();
    EXPECT_TRUE(b.empty());

    BufferCast<int> moved(std::move(a));
    EXPECT_TRUE(a.empty());
    b = std::move(moved);
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(valuesOf(b), (std::vector<int>{1, 2, 3}));
}

TEST(BufferCast, RelinquishHandsOverElementsWithoutDestroyingThem)
{
    BufferCast<Tracked> array(2);
    array[1].value = 5;
    auto handed = array.relinquishDataOwnership();
    EXPECT_TRUE(array.empty());
    ASSERT_EQ(handed.count, 2u);
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(handed.data[1].value, 5);
    // The new owner has both duties: std::free runs no destructors, so each element is ended by
    // hand before the block is released.
    for (size_t i = 0; i < handed.count; ++i)
        handed.data[i].~Tracked();
    std::free(handed.data);
    EXPECT_EQ(Tracked::alive, 0);
}

TEST(UniquePtr, OwnershipRules)
{
    int deleted = 0;
    {
        UniquePtr<Deleted> first(new Deleted(&deleted));
        UniquePtr<Deleted> second(std::move(first));
        EXPECT_EQ(first.get(), nullptr);
        EXPECT_EQ(deleted, 0);
        second = UniquePtr<Deleted>(new Deleted(&deleted));
        EXPECT_EQ(deleted, 1);
        UniquePtr<Deleted> empty;
        // Assigning an empty pointer deletes the object held and leaves second null, so the end of
        // the block has nothing more to delete.
        second = std::move(empty);
        EXPECT_EQ(deleted, 2);
        EXPECT_FALSE(second);
    }
    EXPECT_EQ(deleted, 2);
}

TEST(UniquePtr, ArrayOfUniquePointersFreesEverything)
{
    int deleted = 0;
    {
        BufferCast<UniquePtr<Deleted>> owners;
        for (int i = 0; i < 4; ++i)
        {
            UniquePtr<Deleted> item(new Deleted(&deleted));
            owners.append(std::move(item));
            EXPECT_EQ(item.get(), nullptr);
        }
        EXPECT_EQ(deleted, 0);
        // Closing the gap must not delete the owners that shift down. One object goes here, one
        // when resize cuts three to two, and the last two with the array: 4 in total.
        owners.erase(1, 1);
        EXPECT_EQ(deleted, 1);
        owners.resize(2);
        EXPECT_EQ(deleted, 2);
    }
    EXPECT_EQ(deleted, 4);

    BufferCast<UniquePtr<Deleted>> cleared;
    cleared.append(UniquePtr<Deleted>(new Deleted(&deleted)));
    cleared.clear();
    EXPECT_EQ(deleted, 5);
}

TEST(BufferView, ViewsWithoutOwning)
{
    BufferCast<int> array{3, 4, 5};
    qvMemory::BufferView<int> view(array.getData(), array.getSize());
    // Writes through to the array's own element, which makes the sum 3 + 40 + 5 = 48.
    view[1] = 40;
    EXPECT_EQ(array[1], 40);
    int sum = 0;
    for (int v : view)
        sum += v;
    EXPECT_EQ(sum, 48);

    qvMemory::Buffer bytes{1, 2};
    qvMemory::ByteView byteView = qvMemory::viewOf(bytes);
    EXPECT_EQ(byteView.getData(), bytes.getData());
    EXPECT_EQ(byteView.getSize(), 2u);
}
