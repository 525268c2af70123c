#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace qvGraphics
{
    class Mesh;
    class Pass;

    namespace dx12
    {
        class Dx12Program;
        class Dx12PsoManager;
        class Dx12Shader;
        class Dx12TargetOperations;
    }
}

QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12PsoManager);

namespace qvGraphics
{
    namespace dx12
    {
        // The drawing situation the executor accumulates while a list is recorded; nothing is owned.
        struct QV_GRAPHICS_API PsoDescription
        {
            Mesh* mesh = nullptr;
            Dx12Program* program = nullptr;
            Dx12Shader* shader = nullptr;
            Pass* pass = nullptr;
            Dx12TargetOperations* targetOperations = nullptr;
            // The graphics key, or the program's hash for a compute pass.
            uint64_t key = 0;

            // Stores and returns the graphics key of the description.
            uint64_t computeKey();
        };

        // One cached pipeline and what it was built from. While it borrows a default pipeline (usesFallback)
        // it owns none.
        class QV_GRAPHICS_API Dx12Pso
        {
        public:
            ~Dx12Pso();

            // Builds the pipeline; a failure is logged and leaves a default one, and still counts as LOADED so
            // that it is not retried every frame.
            bool load();
            // Hands the pipeline to the resource engine for release once no frame uses it, and borrows the
            // default pipeline again.
            void unload();
            bool createGraphicsPso();
            bool createComputePso();

            Mesh* mesh = nullptr;
            Dx12Program* program = nullptr;
            Dx12Shader* shader = nullptr;
            Pass* pass = nullptr;
            Dx12TargetOperations* targetOperations = nullptr;
            ID3D12PipelineState* pipelineState = nullptr;
            RESOURCE_LOAD_STATE loadState = UNLOADED;
            bool usesFallback = true;

        private:
            bool _isCompute() const;
            // The default a draw of this entry can use: the compute one for a compute pass, else the one of the
            // mesh's topology class, triangles for anything else (a draw cannot run a compute pipeline).
            ID3D12PipelineState* _fallback() const;
        };

        enum DX12_DEFAULT_PSO : uint32_t
        {
            DEFAULT_POINT_PSO = 0,
            DEFAULT_LINE_PSO = 1,
            DEFAULT_TRIANGLE_PSO = 2,
            DEFAULT_COMPUTE_PSO = 3
        };

        // Pipelines by key, built on first request and kept until the manager goes.
        class QV_GRAPHICS_API Dx12PsoManager : public qvCommon::SingletonClass<Dx12PsoManager>
        {
            friend class qvCommon::SingletonClass<Dx12PsoManager>;

        public:
            // Unloads (deferred release) and deletes every entry.
            ~Dx12PsoManager() override;

            // Never null.
            Dx12Pso* getOrCreate(PsoDescription& description);
            PsoDescription& getCurrentDescription() { return _current; }

            // The renderer's default entries; a fallback reads the entry's pipeline at the time it is taken.
            void setDefault(DX12_DEFAULT_PSO slot, const Dx12Pso* pso) { _defaults[slot] = pso; }
            ID3D12PipelineState* getDefault(DX12_DEFAULT_PSO slot) const
            {
                return _defaults[slot] != nullptr ? _defaults[slot]->pipelineState : nullptr;
            }

            size_t getEntryCount() const { return _entries.size(); }

        private:
            Dx12PsoManager() = default;

            struct KeyHash
            {
                size_t operator()(uint64_t key) const;
            };

            std::unordered_map<uint64_t, std::unique_ptr<Dx12Pso>, KeyHash> _entries;
            PsoDescription _current;
            const Dx12Pso* _defaults[4] = {nullptr, nullptr, nullptr, nullptr};
        };
    }
}
