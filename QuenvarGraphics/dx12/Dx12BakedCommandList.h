#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12CommandSequence.h>
#include <QuenvarGraphics/dx12/portable/Dx12FrameBarriers.h>

namespace qvGraphics
{
    class Mesh;

    namespace dx12
    {
        // A baked command sequence with the Direct3D 12 list and allocator it is recorded into. Created closed;
        // per frame: reset, barriers prepared, execute, close, submit. A list whose command list could not be
        // made is never reset, recorded or submitted.
        class QV_GRAPHICS_API Dx12BakedCommandList : public Dx12CommandSequence
        {
        public:
            // Takes an allocator and makes the command list (logged on failure).
            Dx12BakedCommandList();
            // A pass's own sequence: commands and records only, executed into the compositor's command list.
            struct SequenceOnly
            {
            };
            explicit Dx12BakedCommandList(SequenceOnly) {}
            ~Dx12BakedCommandList();

            // Fills every record's batches for this frame from the tracked states and the context's targets;
            // a pass's sequence shares its caller's tables.
            void prepareFrameBarriers(Dx12ResourceTracking* shared = nullptr);
            // One instanced draw of the mesh from a copy of the instance view as it is now (payloads from the
            // sequence's spares).
            void addDraw(Mesh* mesh, const D3D12_VERTEX_BUFFER_VIEW& view, uint32_t firstInstance, uint32_t instances);

            // Records every command into the open list, each between its barrier batches. Codes without an
            // execution are logged and skipped.
            void execute(ID3D12GraphicsCommandList* list);
            static void flushBarrierBatch(const BarrierBatch& batch, ID3D12GraphicsCommandList* list);

            // How the pass codes are recorded: given by the pass classes; a code without handler records
            // nothing.
            using PassExecutor = void (*)(void* pass, ID3D12GraphicsCommandList* list);
            static void setPassExecutor(uint32_t code, PassExecutor executor);

            ID3D12GraphicsCommandList* getCommandList() const { return _commandList.Get(); }
            ID3D12CommandAllocator* getAllocator() const { return _allocator; }
            // The compositor replaces it every frame; the previous one goes back to its pool by the caller.
            void setAllocator(ID3D12CommandAllocator* allocator) { _allocator = allocator; }

        private:
            // boundPipeline: what the execution's last BIND_PSO set, for commands that keep it.
            void _executeCommand(BakedCommand& command, ID3D12GraphicsCommandList* list, ID3D12PipelineState*& boundPipeline);

            ComPtr<ID3D12GraphicsCommandList> _commandList;
            ID3D12CommandAllocator* _allocator = nullptr;
            // The tables of the analyses this list runs itself, emptied for each: their storage is made once
            // rather than every frame.
            Dx12ResourceTracking _tracking;
        };
    }
}
