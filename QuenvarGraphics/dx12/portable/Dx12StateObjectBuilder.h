#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // Assembles one raytracing pipeline description. The subobjects point into storage that this builder
        // owns and that keeps every element in place as it grows (the associations point at export names and
        // at other subobjects), so the description stays valid until the builder is destroyed.
        class QV_GRAPHICS_API Dx12StateObjectBuilder
        {
        public:
            Dx12StateObjectBuilder();
            Dx12StateObjectBuilder(const Dx12StateObjectBuilder&) = delete;
            Dx12StateObjectBuilder& operator=(const Dx12StateObjectBuilder&) = delete;

            // Appends one subobject; returns the new subobject count.
            size_t addSubobject(D3D12_STATE_SUBOBJECT_TYPE type, const void* description);
            // Associates the subobject whose description is the given one (the first such in subobject order)
            // with one export, whose name is copied.
            D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION& associateWithExport(const std::wstring& exportName, const void* description);

            // Kept descriptions, each added as a subobject of its kind; the strings they name are copied.
            const D3D12_DXIL_LIBRARY_DESC* addLibrary(const void* bytecode, size_t size, const std::vector<D3D12_EXPORT_DESC>& exports);
            const D3D12_HIT_GROUP_DESC* addTriangleHitGroup(const std::wstring& hitGroup, const std::wstring& closestHit);
            const D3D12_LOCAL_ROOT_SIGNATURE* addLocalRootSignature(ID3D12RootSignature* rootSignature);
            void addShaderConfig(UINT maxPayloadBytes, UINT maxAttributeBytes);
            void addPipelineConfig(UINT maxTraceRecursionDepth);

            // Points every association at its subobject, now that the subobject list no longer moves.
            const D3D12_STATE_OBJECT_DESC& finish();

            const std::vector<D3D12_STATE_SUBOBJECT>& getSubobjects() const { return _subobjects; }
            const D3D12_STATE_OBJECT_DESC& getDescription() const { return _description; }
            // Copies a string into the builder's own storage, for descriptions that point at it.
            const wchar_t* keep(const std::wstring& text);

        private:
            D3D12_STATE_OBJECT_DESC _description;
            std::vector<D3D12_STATE_SUBOBJECT> _subobjects;
            std::deque<D3D12_DXIL_LIBRARY_DESC> _libraries;
            std::deque<std::vector<D3D12_EXPORT_DESC>> _libraryExports;
            std::deque<D3D12_HIT_GROUP_DESC> _hitGroups;
            std::deque<D3D12_LOCAL_ROOT_SIGNATURE> _localRootSignatures;
            std::deque<D3D12_RAYTRACING_SHADER_CONFIG> _shaderConfigs;
            std::deque<D3D12_RAYTRACING_PIPELINE_CONFIG> _pipelineConfigs;
            std::deque<D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION> _associations;
            std::deque<std::wstring> _strings;
            std::deque<std::wstring> _exportNames;
            std::deque<LPCWSTR> _exportNamePointers;
            std::vector<size_t> _associationTargets;
        };
    }
}
