#pragma once

#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/Dx11InputElements.h>
#include <QuenvarMemory/SingletonClass.h>
#include <QuenvarMemory/StringView.h>

#include <cstdint>
#include <unordered_map>

namespace qvGraphics
{
    namespace dx11
    {
        class Dx11LayoutManager;
        class Dx11Shader;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx11::Dx11LayoutManager);

namespace qvGraphics
{
    namespace dx11
    {
        // The input layouts that tie meshes' vertex buffers and shaders' instance data to vertex stages, built
        // once per (mesh input layout, program) and owned here until their program's instance data changes or
        // the renderer shuts down. Shaders sharing a program share its layouts.
        class QV_GRAPHICS_API Dx11LayoutManager : public qvCommon::SingletonClass<Dx11LayoutManager>
        {
            friend class qvCommon::SingletonClass<Dx11LayoutManager>;

        public:
            ~Dx11LayoutManager() override;

            // The cached layout, or null; not a new reference.
            ID3D11InputLayout* find(const MeshInputLayout& mesh, uint32_t programId) const;
            // The cached layout of the mesh's attributes and the shader's instance elements, or null; builds nothing.
            ID3D11InputLayout* findInputLayout(const MeshInputLayout& mesh, const Dx11Shader& shader) const;
            // Creates the layout of those elements against the vertex bytecode and caches it. A failure is logged
            // naming the shader and caches nothing, so the next request tries again. Null bytecode builds nothing.
            ID3D11InputLayout* create(const MeshInputLayout& mesh, uint32_t programId, ID3DBlob* vertexBytecode,
                                      const Dx11InputElements& elements, const qvMemory::StringView& shaderName);
            // The layout of the mesh's attributes and the shader's instance elements against its program's vertex
            // stage, built on the first request for that (mesh layout, program); null when none can be built.
            ID3D11InputLayout* getInputLayout(const MeshInputLayout& mesh, const Dx11Shader& shader);
            // Releases every layout built for that program.
            void eraseProgramLayouts(uint32_t programId);
            // Changes whenever a cached layout may be released or replaced, and differs between managers: a layout
            // found under one value is still cached while the value holds.
            uint64_t getGeneration() const { return _generation; }

            // The layout the layout-check command set last on the immediate context.
            ID3D11InputLayout* getLastBoundLayout() const { return _lastBoundLayout; }
            void setLastBoundLayout(ID3D11InputLayout* layout) { _lastBoundLayout = layout; }

        private:
            Dx11LayoutManager();

            struct LayoutHash
            {
                size_t operator()(const MeshInputLayout& layout) const { return static_cast<size_t>(layout.getHash()); }
            };
            using ProgramLayouts = std::unordered_map<uint32_t, ComPtr<ID3D11InputLayout>>;

            std::unordered_map<MeshInputLayout, ProgramLayouts, LayoutHash> _cache;
            // Side by side: a warm layout check reads these two only.
            uint64_t _generation;
            ID3D11InputLayout* _lastBoundLayout = nullptr;
        };
    }
}
