/*
 * Finds or builds the Direct3D input layout for a mesh and a shader's program, and keeps it in a
 * two-level cache: mesh layout first, then program id. On a miss, the mesh attributes and the
 * shader's instance elements are gathered and the device matches them against the program's vertex
 * bytecode. Returned pointers are borrowed from the cache, so a holder compares the generation
 * number, which moves on when a cached layout is replaced or a program's layouts are erased.
 */
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>

#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/Dx11Program.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>

QV_DEFINE_SINGLETON(qvGraphics::dx11::Dx11LayoutManager);

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // Shared by every manager of the process, so that a manager made after a shut-down never repeats one.
            uint64_t lastGeneration = 0;
        }

        Dx11LayoutManager::Dx11LayoutManager() : _generation(++lastGeneration) {}

        Dx11LayoutManager::~Dx11LayoutManager() = default;

        ID3D11InputLayout* Dx11LayoutManager::find(const MeshInputLayout& mesh, uint32_t programId) const
        {
            const auto entry = _cache.find(mesh);
            if (entry == _cache.end())
                return nullptr;
            const auto layout = entry->second.find(programId);
            return layout != entry->second.end() ? layout->second.Get() : nullptr;
        }

        ID3D11InputLayout* Dx11LayoutManager::create(const MeshInputLayout& mesh, uint32_t programId, ID3DBlob* vertexBytecode,
                                                     const Dx11InputElements& elements, const qvMemory::StringView& shaderName)
        {
            if (vertexBytecode == nullptr)
                return nullptr;
            const std::vector<D3D11_INPUT_ELEMENT_DESC>& descriptions = elements.getDescriptions();
            ComPtr<ID3D11InputLayout> layout;
            if (FAILED(currentDevice()->CreateInputLayout(descriptions.data(), static_cast<UINT>(descriptions.size()),
                                                          vertexBytecode->GetBufferPointer(), vertexBytecode->GetBufferSize(),
                                                          layout.GetAddressOf())))
            {
                logDx11(qvMemory::String("IA Input layout creation failed between shader '") + shaderName + "' and mesh.",
                        "Dx11LayoutManager");
                return nullptr;
            }
            // Indexing inserts an empty slot for a new pair. It comes after the device call so
            // that a failed creation leaves no entry behind.
            ComPtr<ID3D11InputLayout>& cached = _cache[mesh][programId];
            // Filling an empty slot releases nothing, so the generation stays. Overwriting an
            // occupied one drops the cache's reference to the old layout, so pointers found
            // earlier must stop counting as current.
            if (cached.Get() != nullptr)
                _generation = ++lastGeneration;
            cached = layout;
            return cached.Get();
        }

        ID3D11InputLayout* Dx11LayoutManager::findInputLayout(const MeshInputLayout& mesh, const Dx11Shader& shader) const
        {
            const Program* program = shader.getProgram();
            return program != nullptr ? find(mesh, program->getId()) : nullptr;
        }

        ID3D11InputLayout* Dx11LayoutManager::getInputLayout(const MeshInputLayout& mesh, const Dx11Shader& shader)
        {
            const auto* program = static_cast<const Dx11Program*>(shader.getProgram());
            if (program == nullptr)
                return nullptr;
            if (ID3D11InputLayout* cached = find(mesh, program->getId()))
                return cached;
            Dx11InputElements elements;
            elements.addMeshAttributes(mesh, shader.getIsBuiltInShader());
            for (const InstanceElement& element : shader.getInstanceElements())
            {
                // A skipped element takes no room in the instance data: the next value is packed
                // right after the last one added. The name goes in as a bare pointer and has to
                // stay alive until create returns.
                if (element.kind != NO_INPUT_ELEMENT)
                    elements.addInstanceValue(element.semanticName.empty() ? "" : element.semanticName.getData(), element.format, element.rows);
            }
            return create(mesh, program->getId(), program->getVertexBytecode(), elements, shader.getResourceName());
        }

        void Dx11LayoutManager::eraseProgramLayouts(uint32_t programId)
        {
            // The program id is the inner key, so each mesh entry has to be searched. An entry
            // left without layouts stays in the cache.
            for (auto& entry : _cache)
            {
                const auto layout = entry.second.find(programId);
                if (layout != entry.second.end())
                    entry.second.erase(layout);
            }
            // Advances even when nothing was erased; holders then merely look their layout up
            // again.
            _generation = ++lastGeneration;
        }
    }
}
