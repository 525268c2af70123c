#pragma once

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12DescriptorTablePlan.h>
#include <QuenvarGraphics/dx12/portable/Dx12InstanceLayout.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qvGraphics
{
    class Entity;

    namespace dx12
    {
        // Told when a shader's program is replaced, so that what was built from the old one is built again.
        class QV_GRAPHICS_API Dx12ShaderChangeListener
        {
        public:
            virtual ~Dx12ShaderChangeListener() = default;
            virtual void shaderProgramChanged(Program* previous, Program* current) = 0;
        };

        // Where a shader's instances of the current use go: a piece of the frame's instance memory, bound as
        // vertex buffer 0 through the one view every chunk of the shader rewrites.
        struct Dx12InstanceBufferChunk
        {
            D3D12_VERTEX_BUFFER_VIEW view = {};
            void* cpuAddress = nullptr;
            D3D12_GPU_VIRTUAL_ADDRESS gpuAddress = 0;
            uint32_t size = 0;
            uint32_t stride = 0;
        };

        // What writing one instance did. Every chunk of a shader is described by the same view object, so the
        // caller tells chunks apart by their generation: a new one means the instances written before went to
        // the previous chunk, which must be drawn from there.
        struct Dx12InstanceWrite
        {
            // Null when the chunk has no memory: nothing was written and the draw is skipped.
            const D3D12_VERTEX_BUFFER_VIEW* view = nullptr;
            uint64_t chunkGeneration = 0;
            bool startedChunk = false;
        };

        class QV_GRAPHICS_API Dx12Shader : public Shader
        {
        public:
            Dx12Shader();
            ~Dx12Shader() override;

            void setProgram(Program* program) override;
            ShaderInstanceMemorySlot* addInstanceMemorySlot() override;
            ShaderInstanceMemorySlot* getInstanceMemorySlot(unsigned int index) override;
            void changeInstanceMemorySlotOrder(unsigned int a, unsigned int b) override;
            void deleteInstanceMemorySlot(unsigned int index) override;

            // Rebuilt after any change of the instance slots.
            const Dx12InstanceLayout& getInstanceLayout();

            // Takes this use's constant memory for every constant buffer and writes their slots' values.
            void writeConstantBuffers();
            // writeConstantBuffers, then the tables of this use: the heaps held in the slots go back to their
            // pools once the GPU is past them, and new ones (shader-visible, CPU-only for a raytracing program,
            // whose shader tables copy them) start as the program's defaults with the bound views over them.
            // The constant buffers' own views are written only when the program reads them through tables.
            // Without a compiled program the slots stay empty.
            void prepareDescriptorTables(ID3D12DescriptorHeap* heaps[2], uint32_t& heapCount);
            // beginInstances, then the tables into the shader's own heaps; called for each use before its
            // instances are written.
            void prepareForDraw();
            // The tables into the shader's own heaps, without instances: for a raytracing dispatch, whose shader
            // tables copy them.
            void prepareTables();
            // Root signature, heaps, tables and, in root-view mode, the constant buffers' root views of the
            // last prepareForDraw.
            void bindGraphicsRoot(ID3D12GraphicsCommandList* list) const;
            // What the last prepareDescriptorTables copied where.
            const Dx12DescriptorTablePlan& getTablePlan() const { return _plan; }
            ID3D12DescriptorHeap* getHeap(unsigned int slot) const { return slot < 2 ? _heaps[slot] : nullptr; }
            uint32_t getHeapCount() const { return _heapCount; }
            // Refreshes the instance stride and starts a fresh chunk for this use's instances.
            void beginInstances();
            // Appends the entity's instance data, starting a new chunk when the current one is full.
            Dx12InstanceWrite writeInstance(Entity* entity);
            // Appends the instance data of entityAt(0) ... entityAt(available - 1) to the current chunk, as many
            // as it still takes, and returns how many: 0 when it is full or has no memory, where writeInstance
            // goes on (it starts the next chunk, or says there is none). Inline: it runs for every instance drawn.
            template <class EntityAt>
            uint32_t writeInstancesInChunk(uint32_t available, EntityAt entityAt)
            {
                if (_writeCursor == nullptr || _instancesInChunk >= _chunkCapacity)
                    return 0;
                const uint32_t room = _chunkCapacity - _instancesInChunk;
                const uint32_t count = available < room ? available : room;
                const uint32_t stride = _instanceStride;
                char* out = _writeCursor;
                // One user value per instance, the usual case: nothing but its call per instance.
                if (ShaderInstanceCustomSlot* const hook = _soleInstanceHook())
                    for (uint32_t i = 0; i < count; ++i, out += stride)
                        hook->fillDataBuffer(entityAt(i), out);
                else
                    for (uint32_t i = 0; i < count; ++i, out += stride)
                        fillInstanceDataBuffer(entityAt(i), out);
                _writeCursor = out;
                _instancesInChunk += count;
                return count;
            }

            // The instances one chunk takes: the shader's maximum, capped so that a chunk fits one page of the
            // instance memory; 0 while the slots hold no bytes.
            uint32_t getInstancesPerChunk() const;
            const Dx12InstanceBufferChunk& getChunk() const { return *_chunk; }
            uint32_t getInstancesInChunk() const { return _instancesInChunk; }
            uint32_t getInstanceStride() const { return _instanceStride; }

            // Not owned; public to the raytracing bindings, which add and remove theirs.
            std::vector<Dx12ShaderChangeListener*> shaderListeners;

        protected:
            ConstantBuffer* _createConstantBuffer() override;
            ShaderInstanceMemorySlot* _createInstanceMemorySlot() override;

        private:
            void _startChunk();
            // The hook of the only instance slot when it is a user value, which then writes all of an instance.
            ShaderInstanceCustomSlot* _soleInstanceHook() const;
            void _releaseHeaps(ID3D12DescriptorHeap* heaps[2], uint32_t& heapCount);
            // Each bound constant buffer, in binding order.
            template <class Call>
            void _forEachConstantBuffer(Call call);

            Dx12InstanceLayout _instanceLayout;
            Dx12DescriptorTablePlan _plan;
            ID3D12DescriptorHeap* _heaps[2] = {nullptr, nullptr};
            uint32_t _heapCount = 0;
            std::unique_ptr<Dx12InstanceBufferChunk> _chunk;
            char* _writeCursor = nullptr;
            uint32_t _instancesInChunk = 0;
            // The instances the current chunk's memory was taken for: a maximum changed while it is written
            // applies from the next chunk on.
            uint32_t _chunkCapacity = 0;
            uint32_t _instanceStride = 0;
            uint64_t _chunkGeneration = 0;
            bool _layoutDirty = true;
        };
    }
}
