#include <QuenvarMaths/ByteAlignedClass.h>

#include <gtest/gtest.h>

#include <cstdint>

// The address sanitizer of the native build would stop the process on the oversized request below instead of
// failing it as the heap does; let it fail.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

namespace
{
    // The destructor makes new[] keep the element count in front of the array.
    template<size_t Size>
    struct Aligned : ByteAlignedClass<16>
    {
        ~Aligned() { bytes[0] = 0; }
        char bytes[Size];
    };

    template<size_t Size>
    void expectAligned()
    {
        Aligned<Size>* one = new Aligned<Size>();
        Aligned<Size>* many = new Aligned<Size>[5];
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(one) % 16) << Size;
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(many) % 16) << Size;
        one->bytes[Size - 1] = 1;
        many[4].bytes[Size - 1] = 1;
        delete one;
        delete[] many;
    }
}

TEST(ByteAlignedClassTests, AllocatesOnSixteenByteBoundaries)
{
    expectAligned<1>();
    expectAligned<7>();
    expectAligned<16>();
    expectAligned<33>();
    expectAligned<1000>();
}

TEST(ByteAlignedClassTests, HeapSeam)
{
    void* block = qvMaths::AlignedHeap::allocate(3, 64);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 64);
    qvMaths::AlignedHeap::release(block);
    qvMaths::AlignedHeap::release(nullptr);
}

TEST(ByteAlignedClassTests, FailureThrowsInsteadOfReturningNull)
{
    struct Huge : ByteAlignedClass<16>
    {
        char bytes[16];
    };
    EXPECT_THROW(Huge::operator new(static_cast<size_t>(-1) / 2), std::bad_alloc);
}
