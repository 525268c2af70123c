/*
 * Collects the subobjects of a raytracing pipeline into one D3D12_STATE_OBJECT_DESC. The typed add
 * methods first store their description in a deque member, then hand that element's address to
 * addSubobject, which appends to the subobject list and refreshes the list pointer and count. An
 * association refers to another entry of that list, whose address changes when the vector grows,
 * so associateWithExport records an index and finish turns the indices into pointers. Call finish
 * after the last addition; if more is added later, call it again, since it recomputes the pointers
 * from the indices.
 */
#include <QuenvarGraphics/dx12/portable/Dx12StateObjectBuilder.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            // Small pipelines need no reallocation of the subobject list.
            constexpr size_t kReserved = 10;
        }

        Dx12StateObjectBuilder::Dx12StateObjectBuilder()
        {
            _description = {};
            _description.Type = D3D12_STATE_OBJECT_TYPE_RAYTRACING_PIPELINE;
            _subobjects.reserve(kReserved);
            _associationTargets.reserve(kReserved);
        }

        size_t Dx12StateObjectBuilder::addSubobject(D3D12_STATE_SUBOBJECT_TYPE type, const void* description)
        {
            _subobjects.push_back(D3D12_STATE_SUBOBJECT{type, description});
            _description.NumSubobjects = static_cast<UINT>(_subobjects.size());
            _description.pSubobjects = _subobjects.data();
            return _subobjects.size();
        }

        // Matching is by address, not by content, so the description must be the very pointer that
        // an earlier subobject was added with. With a library at 0, a hit group at 1 and a local
        // root signature at 2, passing the pointer from addLocalRootSignature records target 2,
        // and the association itself becomes entry 3. pSubobjectToAssociate stays null until
        // finish runs.
        D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION& Dx12StateObjectBuilder::associateWithExport(const std::wstring& exportName,
                                                                                            const void* description)
        {
            _associations.push_back(D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION{});
            D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION& association = _associations.back();
            _exportNames.push_back(exportName);
            // pExports is an array of name pointers, so the pointer needs a lasting address just
            // as the characters do. Both lists are deques, whose push_back leaves existing
            // elements in place.
            _exportNamePointers.push_back(_exportNames.back().c_str());
            association.NumExports = 1;
            association.pExports = &_exportNamePointers.back();
            size_t target = 0;
            while (target < _subobjects.size() && _subobjects[target].pDesc != description)
                ++target;
            _associationTargets.push_back(target);
            addSubobject(D3D12_STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION, &association);
            return association;
        }

        // Short strings can hold their characters inside the string object, so the returned
        // pointer lasts only because the deque does not relocate its elements on push_back.
        const wchar_t* Dx12StateObjectBuilder::keep(const std::wstring& text)
        {
            _strings.push_back(text);
            return _strings.back().c_str();
        }

        const D3D12_DXIL_LIBRARY_DESC* Dx12StateObjectBuilder::addLibrary(const void* bytecode, size_t size,
                                                                          const std::vector<D3D12_EXPORT_DESC>& exports)
        {
            _libraryExports.push_back(exports);
            std::vector<D3D12_EXPORT_DESC>& kept = _libraryExports.back();
            for (D3D12_EXPORT_DESC& entry : kept)
            {
                // The copied entries still point at the caller's names until they are redirected
                // to kept strings here. A null name or rename stays null.
                entry.Name = entry.Name != nullptr ? keep(entry.Name) : nullptr;
                entry.ExportToRename = entry.ExportToRename != nullptr ? keep(entry.ExportToRename) : nullptr;
            }
            _libraries.push_back(D3D12_DXIL_LIBRARY_DESC{});
            D3D12_DXIL_LIBRARY_DESC& library = _libraries.back();
            // Just the pointer to the bytecode is stored, so the caller's buffer must outlive the
            // use of the description.
            library.DXILLibrary.pShaderBytecode = bytecode;
            library.DXILLibrary.BytecodeLength = size;
            // An empty list gives NumExports 0, which Direct3D 12 takes as exporting everything
            // the library defines.
            library.NumExports = static_cast<UINT>(kept.size());
            library.pExports = kept.data();
            addSubobject(D3D12_STATE_SUBOBJECT_TYPE_DXIL_LIBRARY, &library);
            return &library;
        }

        const D3D12_HIT_GROUP_DESC* Dx12StateObjectBuilder::addTriangleHitGroup(const std::wstring& hitGroup,
                                                                                const std::wstring& closestHit)
        {
            _hitGroups.push_back(D3D12_HIT_GROUP_DESC{});
            D3D12_HIT_GROUP_DESC& group = _hitGroups.back();
            group.HitGroupExport = keep(hitGroup);
            group.Type = D3D12_HIT_GROUP_TYPE_TRIANGLES;
            group.AnyHitShaderImport = nullptr;
            group.ClosestHitShaderImport = keep(closestHit);
            group.IntersectionShaderImport = nullptr;
            addSubobject(D3D12_STATE_SUBOBJECT_TYPE_HIT_GROUP, &group);
            return &group;
        }

        const D3D12_LOCAL_ROOT_SIGNATURE* Dx12StateObjectBuilder::addLocalRootSignature(ID3D12RootSignature* rootSignature)
        {
            // The raw pointer is stored without taking a reference, so the caller must keep the
            // root signature alive.
            _localRootSignatures.push_back(D3D12_LOCAL_ROOT_SIGNATURE{rootSignature});
            addSubobject(D3D12_STATE_SUBOBJECT_TYPE_LOCAL_ROOT_SIGNATURE, &_localRootSignatures.back());
            return &_localRootSignatures.back();
        }

        void Dx12StateObjectBuilder::addShaderConfig(UINT maxPayloadBytes, UINT maxAttributeBytes)
        {
            _shaderConfigs.push_back(D3D12_RAYTRACING_SHADER_CONFIG{maxPayloadBytes, maxAttributeBytes});
            addSubobject(D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_SHADER_CONFIG, &_shaderConfigs.back());
        }

        void Dx12StateObjectBuilder::addPipelineConfig(UINT maxTraceRecursionDepth)
        {
            _pipelineConfigs.push_back(D3D12_RAYTRACING_PIPELINE_CONFIG{maxTraceRecursionDepth});
            addSubobject(D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_PIPELINE_CONFIG, &_pipelineConfigs.back());
        }

        const D3D12_STATE_OBJECT_DESC& Dx12StateObjectBuilder::finish()
        {
            for (size_t n = 0; n < _associations.size(); ++n)
                _associations[n].pSubobjectToAssociate =
                    _associationTargets[n] < _subobjects.size() ? &_subobjects[_associationTargets[n]] : nullptr;
            return _description;
        }
    }
}
