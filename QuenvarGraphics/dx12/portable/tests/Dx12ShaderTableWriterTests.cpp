/*
 * Checks the bytes of the raygen, miss and hit group records and the list of descriptor copies
 * that goes with them, using made-up heap addresses. A record starts with a 32-byte shader
 * identifier, followed by 8-byte fields: the descriptor table handles in use, then for hit records
 * the vertex and index buffer addresses. countShaderTableDescriptors() gives the heap space
 * needed, and writeShaderTableContents() fills the records and says which descriptors go where.
 * Both walk the raygen/miss descriptors first and then the hit records in order.
 */
#include <QuenvarGraphics/dx12/portable/Dx12ShaderTableWriter.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

using namespace qvGraphics::dx12;

namespace
{
    // The seeds 1, 50 and 100 give the byte ranges 1 to 32, 50 to 81 and 100 to 131, which do not
    // overlap, so a record holding the wrong identifier is noticed.
    std::array<unsigned char, 32> identifier(unsigned char seed)
    {
        std::array<unsigned char, 32> bytes;
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(seed + i);
        return bytes;
    }

    // Copies the bytes out because a byte buffer promises no alignment for a 64-bit read. The
    // caller must keep offset + 8 within the buffer.
    uint64_t fieldAt(const std::vector<unsigned char>& bytes, size_t offset)
    {
        uint64_t value = 0;
        std::memcpy(&value, bytes.data() + offset, sizeof(value));
        return value;
    }

    bool startsWith(const std::vector<unsigned char>& bytes, size_t offset, const std::array<unsigned char, 32>& id)
    {
        return std::memcmp(bytes.data() + offset, id.data(), id.size()) == 0;
    }

    // The resource heap starts at 0x10000 with 32 bytes per descriptor, the sampler heap at
    // 0x20000 with 16.
    constexpr Dx12DispatchHeaps kHeaps = {0x10000, 32, 0x20000, 16};

    TEST(Dx12ShaderTableWriterTest, EachRecordGetsItsOwnDescriptorsAndTheMeshStreamsAfterItsHandles)
    {
        const auto raygen = identifier(1);
        const auto miss = identifier(50);
        const auto hit = identifier(100);
        // Each flag says whether the table is present, and the number after it is its descriptor
        // count: 4 resources and 1 sampler.
        const Dx12ShaderTableDescriptors raygenMiss = {true, 4, true, 1};
        Dx12HitRecordSource indexed;
        indexed.identifier = hit.data();
        indexed.descriptors = {true, 2, false, 0};
        indexed.vertexBuffer = 0xAAAA000;
        indexed.hasIndexBuffer = true;
        indexed.indexBuffer = 0xBBBB000;
        Dx12HitRecordSource plain = indexed;
        plain.vertexBuffer = 0xCCCC000;
        // The index buffer address copied from the other record stays set, so the zero expected
        // further down proves that the flag decides.
        plain.hasIndexBuffer = false;
        const std::vector<Dx12HitRecordSource> records = {indexed, plain};

        const Dx12ShaderTableDescriptorCounts counts = countShaderTableDescriptors(&raygenMiss, records);
        // 4 for raygen/miss plus 2 for each of the two hit records.
        EXPECT_EQ(counts.resources, 8u);
        EXPECT_EQ(counts.samplers, 1u);

        const Dx12ShaderTableContents contents = writeShaderTableContents(raygen.data(), miss.data(), &raygenMiss, records, kHeaps);
        ASSERT_EQ(contents.raygen.size(), 64u);
        ASSERT_EQ(contents.miss.size(), 64u);
        // 32 identifier bytes and three 8-byte fields take 56 bytes, padded to 64 per record.
        ASSERT_EQ(contents.hitGroups.size(), 128u);
        // One copy of the raygen/miss descriptors serves both records.
        EXPECT_TRUE(startsWith(contents.raygen, 0, raygen));
        EXPECT_TRUE(startsWith(contents.miss, 0, miss));
        for (const std::vector<unsigned char>* record : {&contents.raygen, &contents.miss})
        {
            EXPECT_EQ(fieldAt(*record, 32), kHeaps.resourceGpuStart);
            EXPECT_EQ(fieldAt(*record, 40), kHeaps.samplerGpuStart);
            EXPECT_EQ(fieldAt(*record, 48), 0u);
        }
        EXPECT_TRUE(startsWith(contents.hitGroups, 0, hit));
        // The first hit record's descriptors follow the 4 of raygen/miss: 0x10000 + 4 * 32 =
        // 0x10080. It has no sampler table, so the vertex buffer comes right after this handle.
        EXPECT_EQ(fieldAt(contents.hitGroups, 32), kHeaps.resourceGpuStart + 4 * 32);
        EXPECT_EQ(fieldAt(contents.hitGroups, 40), 0xAAAA000u);
        EXPECT_EQ(fieldAt(contents.hitGroups, 48), 0xBBBB000u);
        EXPECT_TRUE(startsWith(contents.hitGroups, 64, hit));
        // Two more descriptors precede the second record: 4 + 2 = 6, giving 0x100C0.
        EXPECT_EQ(fieldAt(contents.hitGroups, 64 + 32), kHeaps.resourceGpuStart + 6 * 32);
        EXPECT_EQ(fieldAt(contents.hitGroups, 64 + 40), 0xCCCC000u);
        EXPECT_EQ(fieldAt(contents.hitGroups, 64 + 48), 0u);

        ASSERT_EQ(contents.copies.size(), 4u);
        // Fields are record, sampler, count and destination. Record -1 stands for raygen/miss;
        // destinations are descriptor indices counted separately in each heap, so the sampler copy
        // starts at 0 again.
        const Dx12DescriptorCopy expected[] = {{-1, false, 4, 0}, {-1, true, 1, 0}, {0, false, 2, 4}, {1, false, 2, 6}};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(contents.copies[i].record, expected[i].record) << i;
            EXPECT_EQ(contents.copies[i].sampler, expected[i].sampler) << i;
            EXPECT_EQ(contents.copies[i].count, expected[i].count) << i;
            EXPECT_EQ(contents.copies[i].destination, expected[i].destination) << i;
        }
    }

    TEST(Dx12ShaderTableWriterTest, WithoutRaygenMissShaderTheRecordsCarryOnlyTheirIdentifiers)
    {
        const auto raygen = identifier(1);
        const auto miss = identifier(50);
        Dx12HitRecordSource bare;
        bare.vertexBuffer = 0x4000;
        const Dx12ShaderTableContents contents = writeShaderTableContents(raygen.data(), miss.data(), nullptr, {bare}, kHeaps);
        EXPECT_TRUE(startsWith(contents.raygen, 0, raygen));
        EXPECT_TRUE(startsWith(contents.miss, 0, miss));
        // The comparison also fixes the size: 32 zero bytes after the identifier make 64 in total.
        EXPECT_EQ(std::vector<unsigned char>(contents.raygen.begin() + 32, contents.raygen.end()), std::vector<unsigned char>(32, 0));
        // A shader without tables: the vertex buffer moves up to the first field.
        EXPECT_EQ(fieldAt(contents.hitGroups, 32), 0x4000u);
        EXPECT_TRUE(contents.copies.empty());
        const Dx12ShaderTableDescriptorCounts counts = countShaderTableDescriptors(nullptr, {});
        EXPECT_EQ(counts.resources, 0u);
        EXPECT_EQ(counts.samplers, 0u);
    }

    TEST(Dx12ShaderTableWriterTest, AProgramCountWithoutItsHeapIsCountedButNotCopied)
    {
        // The counts come from the program, the copies from the shader's heaps.
        Dx12HitRecordSource record;
        // Both flags are off while the counts are 3 and 2.
        record.descriptors = {false, 3, false, 2};
        const Dx12ShaderTableDescriptorCounts counts = countShaderTableDescriptors(nullptr, {record});
        EXPECT_EQ(counts.resources, 3u);
        EXPECT_EQ(counts.samplers, 2u);
        EXPECT_TRUE(writeShaderTableContents(nullptr, nullptr, nullptr, {record}, kHeaps).copies.empty());
    }
}
