/*
 * Lays out the raygen, miss and hit-group tables of one dispatch in plain memory, together with
 * the list of descriptor copies their handles rely on. A single pair of heap cursors runs through
 * the raygen/miss shader and then the records in order, so each shader gets its own consecutive
 * stretch of the heaps. The handle in a record and the destination of its copy come from the same
 * cursor value and must stay in step. No copy is carried out here; the caller has to perform those
 * listed.
 */
#include <QuenvarGraphics/dx12/portable/Dx12ShaderTableWriter.h>

#include <cstring>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Writes one record's fields in order; fields that do not apply are left out and the next move up.
            class RecordCursor
            {
            public:
                // The record must have kShaderRecordStride bytes, already zeroed, since skipped
                // fields are not written.
                explicit RecordCursor(unsigned char* record) : _record(record) {}

                void identifier(const void* identifier)
                {
                    // With a null identifier the bytes stay zero, which D3D12 reads as no shader
                    // to run for a miss or hit-group record.
                    if (identifier != nullptr)
                        std::memcpy(_record, identifier, kShaderIdentifierBytes);
                    // Set even for a null identifier, so that the arguments start at byte 32
                    // either way. This must precede the first field, or that field would land in
                    // the identifier's place.
                    _offset = kShaderIdentifierBytes;
                }

                void field(uint64_t value)
                {
                    // Fields go to bytes 32, 40, 48 and 56; the fourth ends exactly at 64, and a
                    // fifth would run into the next record, so it is dropped.
                    if (_offset + sizeof(value) > kShaderRecordStride)
                        return;
                    std::memcpy(_record + _offset, &value, sizeof(value));
                    _offset += sizeof(value);
                }

            private:
                unsigned char* _record;
                uint32_t _offset = 0;
            };

            // Cursors over the dispatch heaps, in descriptors and in GPU handles.
            struct HeapCursors
            {
                uint64_t resource = 0;
                uint64_t sampler = 0;
            };

            // Copies the shader's tables (where it has them) and returns the handles the record carries.
            void placeTables(const Dx12ShaderTableDescriptors& descriptors, int record, const Dx12DispatchHeaps& heaps,
                             HeapCursors& cursors, std::vector<Dx12DescriptorCopy>& copies, std::vector<uint64_t>& handles)
            {
                // Resources come before samplers, and the local root signature must declare its
                // tables in that order. A heap with a count of 0 still yields a handle, which
                // keeps the later arguments in their places.
                if (descriptors.hasResourceHeap)
                {
                    copies.push_back(Dx12DescriptorCopy{record, false, descriptors.resourceCount, cursors.resource});
                    // Cursors count descriptors, handles count bytes: at cursor 5 with an
                    // increment of 32, the table starts 160 bytes past the heap's start.
                    handles.push_back(heaps.resourceGpuStart + cursors.resource * heaps.resourceIncrement);
                    cursors.resource += descriptors.resourceCount;
                }
                if (descriptors.hasSamplerHeap)
                {
                    copies.push_back(Dx12DescriptorCopy{record, true, descriptors.samplerCount, cursors.sampler});
                    handles.push_back(heaps.samplerGpuStart + cursors.sampler * heaps.samplerIncrement);
                    cursors.sampler += descriptors.samplerCount;
                }
            }
        }

        Dx12ShaderTableDescriptorCounts countShaderTableDescriptors(const Dx12ShaderTableDescriptors* raygenMiss,
                                                                    const std::vector<Dx12HitRecordSource>& records)
        {
            // The counts are summed whatever the heap flags say, so the totals are never below
            // what writeShaderTableContents places.
            Dx12ShaderTableDescriptorCounts counts;
            if (raygenMiss != nullptr)
            {
                counts.resources += raygenMiss->resourceCount;
                counts.samplers += raygenMiss->samplerCount;
            }
            // Records sharing a shader are not merged: a raygen/miss shader with 3 resources and
            // two records with 4 each need 11.
            for (const Dx12HitRecordSource& record : records)
            {
                counts.resources += record.descriptors.resourceCount;
                counts.samplers += record.descriptors.samplerCount;
            }
            return counts;
        }

        Dx12ShaderTableContents writeShaderTableContents(const void* raygenIdentifier, const void* missIdentifier,
                                                         const Dx12ShaderTableDescriptors* raygenMiss,
                                                         const std::vector<Dx12HitRecordSource>& records,
                                                         const Dx12DispatchHeaps& heaps)
        {
            Dx12ShaderTableContents contents;
            contents.raygen.assign(kShaderRecordStride, 0);
            contents.miss.assign(kShaderRecordStride, 0);
            contents.hitGroups.assign(static_cast<size_t>(kShaderRecordStride) * records.size(), 0);
            HeapCursors cursors;

            RecordCursor raygen(contents.raygen.data());
            RecordCursor miss(contents.miss.data());
            raygen.identifier(raygenIdentifier);
            miss.identifier(missIdentifier);
            if (raygenMiss != nullptr)
            {
                std::vector<uint64_t> handles;
                // Placed once, with both records receiving the same handles.
                placeTables(*raygenMiss, -1, heaps, cursors, contents.copies, handles);
                for (uint64_t handle : handles)
                {
                    raygen.field(handle);
                    miss.field(handle);
                }
            }

            for (size_t n = 0; n < records.size(); ++n)
            {
                const Dx12HitRecordSource& source = records[n];
                // The table got its full size above and is not resized afterwards, so pointers
                // into it stay valid.
                RecordCursor record(contents.hitGroups.data() + n * kShaderRecordStride);
                record.identifier(source.identifier);
                std::vector<uint64_t> handles;
                placeTables(source.descriptors, static_cast<int>(n), heaps, cursors, contents.copies, handles);
                for (uint64_t handle : handles)
                    record.field(handle);
                // The streams follow whatever handles exist: with both tables the vertex address
                // is at byte 48 and the index address at 56, with one table at 40 and 48. The root
                // signature has to leave out the same parameters.
                record.field(source.vertexBuffer);
                if (source.hasIndexBuffer)
                    record.field(source.indexBuffer);
            }
            return contents;
        }
    }
}
