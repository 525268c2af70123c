#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12DescriptorTablePlan.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    class Program;
    class Resource;
    class Shader;
    class Texture;

    namespace dx12
    {
        // What a baked list asks of the command list it is executed into. 5 to 9 are unused.
        enum DX12_COMMAND_CODE : uint32_t
        {
            GPU_SIGNAL = 1,
            CPU_WAIT = 2,
            TARGETS_SETUP = 3,
            TARGETS_END = 4,
            CLEAR_TARGETS_PASS = 10,
            RENDER_SCENE_PASS = 11,
            POST_PROCESS_PASS = 12,
            MONO_MATERIAL_PASS = 13,
            COMPUTE_PASS = 14,
            INSTANCING_PASS = 15,
            RAYTRACING_PASS = 16,
            RESOURCE_BARRIER = 17,
            CHAIN_END = 18,
            CHAIN_BEGIN = 19,
            BIND_SHADER = 20,
            BIND_INSTANCE_BUFFER = 21,
            BIND_PSO = 22,
            BIND_MESH = 23,
            DRAW_INDEXED_INSTANCED = 24,
            DRAW_INSTANCED = 25,
            MARKER = 26
        };

        // Whether the barrier analysis may place transitions around a command of that code: never around a
        // clear or a raytracing pass.
        QV_GRAPHICS_API bool carriesBarrierRecord(uint32_t code);

        struct BakedCommand
        {
            uint32_t code;
            void* payload;
        };

        // A tracked-state write applied right after a batch's barriers; the resource is a Buffer or a Texture.
        struct StateUpdate
        {
            Resource* resource;
            D3D12_RESOURCE_STATES state;
        };

        // The transitions issued in one call before or after a command. The arrays grow 10 entries at a time
        // and keep their capacity when the batch is emptied, so that a steady frame allocates nothing.
        class QV_GRAPHICS_API BarrierBatch
        {
        public:
            explicit BarrierBatch(uint32_t commandIndex = 0) : commandIndex(commandIndex) {}
            BarrierBatch(const BarrierBatch&) = delete;
            BarrierBatch& operator=(const BarrierBatch&) = delete;
            BarrierBatch(BarrierBatch&& other) noexcept;
            BarrierBatch& operator=(BarrierBatch&& other) noexcept;
            ~BarrierBatch();

            void addBarrier(const D3D12_RESOURCE_BARRIER& barrier);
            void addUpdate(const StateUpdate& update);
            // Counts back to 0, arrays kept.
            void empty();

            D3D12_RESOURCE_BARRIER* barriers = nullptr;
            StateUpdate* updates = nullptr;
            uint32_t commandIndex;
            uint32_t barrierCapacity = 0;
            uint32_t barrierCount = 0;
            uint32_t updateCapacity = 0;
            uint32_t updateCount = 0;

        private:
            void _free();
        };

        struct CommandBarriers
        {
            explicit CommandBarriers(uint32_t commandIndex) : before(commandIndex), after(commandIndex) {}
            BarrierBatch before;
            BarrierBatch after;
        };

        // The payloads the list owns or frees once executed.
        struct ResourceBarrierPayload
        {
            // Owned by the payload.
            D3D12_RESOURCE_BARRIER* barriers = nullptr;
            Texture* texture = nullptr;
            uint32_t count = 0;
            // 0: the first barrier's resource becomes the texture's; 2: the active context's back buffer's.
            uint32_t targetKind = 0;
            ~ResourceBarrierPayload() { delete[] barriers; }
        };

        struct BindShaderPayload
        {
            Shader* shader = nullptr;
            Program* program = nullptr;
            ID3D12RootSignature* rootSignature = nullptr;
            ID3D12DescriptorHeap* heaps[2] = {nullptr, nullptr};
            uint32_t heapCount = 0;
            // The constant buffers of this use that are bound as root views: a shader prepared again by a later
            // pass of the frame has moved on to other values.
            std::vector<Dx12RootViewBinding> rootViews;
        };

        struct DrawPayload
        {
            uint32_t count = 0;
            uint32_t instances = 0;
            uint32_t firstInstance = 0;
        };

        // The device-free part of a baked list: the commands in execution order, and one barrier record per
        // command that carries one, in command order.
        class QV_GRAPHICS_API Dx12CommandSequence
        {
        public:
            Dx12CommandSequence() = default;
            Dx12CommandSequence(const Dx12CommandSequence&) = delete;
            Dx12CommandSequence& operator=(const Dx12CommandSequence&) = delete;
            // Frees the payloads the list owns (signal cells, barrier commands, and what a recording made and
            // no execution consumed) and the spare draw payloads.
            ~Dx12CommandSequence();

            void addCommand(uint32_t code, void* payload);
            // Drops every command and record, freeing the recorded payloads no execution consumed (a draw's
            // payloads go to the spares). The records' barrier storage is kept for the next commands, so that a
            // sequence refilled every frame allocates none once it has grown.
            void clear();

            // The payloads of draws and instance-buffer binds, made once: one executed or cleared is kept as a
            // spare, and the next draw's payload is a spare rewritten, so that a sequence refilled every frame
            // allocates none for its draws once it has grown. Owned like any other payload once added.
            DrawPayload* makeDrawPayload(const DrawPayload& value);
            D3D12_VERTEX_BUFFER_VIEW* makeViewPayload(const D3D12_VERTEX_BUFFER_VIEW& value);
            void recyclePayload(DrawPayload* payload) { _spareDraws.push_back(payload); }
            void recyclePayload(D3D12_VERTEX_BUFFER_VIEW* payload) { _spareViews.push_back(payload); }

            const std::vector<BakedCommand>& getCommands() const { return _commands; }
            std::vector<CommandBarriers>& getRecords() { return _records; }
            const std::vector<CommandBarriers>& getRecords() const { return _records; }

            // Walks the commands with one cursor on the records: before(batch) and after(batch) run around the
            // command whose index the cursor's record names, run(command) for every command.
            template <class Before, class Run, class After>
            void walk(Before&& before, Run&& run, After&& after)
            {
                size_t record = 0;
                for (uint32_t index = 0; index < _commands.size(); ++index)
                {
                    const bool surrounded = record < _records.size() && _records[record].before.commandIndex == index;
                    if (surrounded)
                        before(_records[record].before);
                    run(_commands[index]);
                    if (surrounded)
                        after(_records[record++].after);
                }
            }

        private:
            void _freeOwnedPayloads();

            std::vector<BakedCommand> _commands;
            std::vector<CommandBarriers> _records;
            std::vector<CommandBarriers> _spareRecords;
            std::vector<DrawPayload*> _spareDraws;
            std::vector<D3D12_VERTEX_BUFFER_VIEW*> _spareViews;
        };
    }
}
