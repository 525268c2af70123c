#pragma once

// Render targets, an active off-screen context and a mesh with real vertex and index buffers, for the tests
// of the compositor, the baked lists and the pipeline cache.

#include "Dx12TestSupport.h"

#include <QuenvarGraphics/core/RenderContextDescriptor.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/dx12/Dx12MeshViews.h>
#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12Pso.h>
#include <QuenvarGraphics/dx12/Dx12RenderContext.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/portable/Dx12LayoutManager.h>
#include <QuenvarGraphics/dx12/portable/Dx12Viewport.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarMaths/Vector.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace qvGraphics
{
    class Entity;
    class RenderQueue;
    class Shader;
}

namespace qvTestSupport
{
    // An off-screen context with a viewport of its own: without the main system no factory makes one.
    class Dx12TestContext : public qvGraphics::dx12::Dx12RenderContext
    {
    public:
        Dx12TestContext()
        {
            if (_viewport == nullptr)
                _viewport = new qvGraphics::dx12::Dx12Viewport();
        }
    };

    // Float4 positions of a triangle covering the whole target, front-facing for counter-clockwise fronts.
    inline const std::vector<float>& fullTargetTriangle()
    {
        static const std::vector<float> positions = {-1.f, -1.f, 0.f, 1.f, 3.f, -1.f, 0.f, 1.f, -1.f, 3.f, 0.f, 1.f};
        return positions;
    }

    // A mesh of float4 positions in one upload buffer, with 16-bit indices 0, 1, 2.
    class Dx12TestMesh : public qvGraphics::Mesh, public qvGraphics::dx12::Dx12MeshViews
    {
    public:
        Dx12TestMesh(ID3D12Device* device, const std::vector<float>& positions, bool withTexCoords = false);
        bool load() override { return true; }
        void unload() override {}
        const D3D12_VERTEX_BUFFER_VIEW* getVertexBufferViews() const override { return &_vertexView; }
        uint32_t getVertexBufferViewCount() const override { return 1; }
        const D3D12_INDEX_BUFFER_VIEW* getIndexBufferView() const override { return &_indexView; }
        const D3D12_VERTEX_BUFFER_VIEW& vertexView() const { return _vertexView; }

    private:
        qvGraphics::dx12::ComPtr<ID3D12Resource> _vertices;
        qvGraphics::dx12::ComPtr<ID3D12Resource> _indices;
        D3D12_VERTEX_BUFFER_VIEW _vertexView = {};
        D3D12_INDEX_BUFFER_VIEW _indexView = {};
    };

    // The main system started on the Direct3D 12 renderer, so that render contexts, their manager and the
    // factory's objects are this back-end's, with an off-screen 32 x 16 context active.
    class Dx12CompositionTest : public ::testing::Test
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // A loaded render target resting in RENDER_TARGET.
        qvGraphics::dx12::Dx12Texture* renderTarget(const std::string& name, unsigned int width, unsigned int height,
                                                    qvGraphics::FORMAT format = qvGraphics::R8G8B8A8_UNORM, bool gamma = false,
                                                    unsigned int slices = 1, unsigned int mips = 1,
                                                    qvGraphics::TEX_RENDER_FLAG flag = qvGraphics::RENDER_TARGET);
        // The first texel of a subresource, read through the texture's map.
        std::array<unsigned char, 4> texel(qvGraphics::Texture* texture, unsigned int slice = 0, unsigned int mip = 0,
                                           unsigned int x = 0, unsigned int y = 0, const std::string& artifact = "");
        // Clears the view to the colour on the direct queue, waited for.
        void clear(D3D12_CPU_DESCRIPTOR_HANDLE view, const float colour[4]);
        D3D12_CPU_DESCRIPTOR_HANDLE writtenView(ID3D12DescriptorHeap* heap, unsigned int index) const;
        // A program of the stages given, compiled for shader model 5.
        std::unique_ptr<qvGraphics::dx12::Dx12Program> compiled(const char* name, const char* vertex, const char* pixel,
                                                                const char* compute = nullptr);
        // How often the log holds the line from the source.
        size_t count(const std::string& message, const std::string& source) const;
        // The scene tests' right triangle, four units on its short sides, its right angle at the lower left,
        // bounded by a box of half size 3.
        std::unique_ptr<Dx12TestMesh> sceneTriangle() const;
        // An entity of the queue drawing the mesh with the shader, on a node of its own at the position.
        static qvGraphics::Entity* addPlacedEntity(qvGraphics::RenderQueue* queue, qvGraphics::Mesh* mesh, qvGraphics::Shader* shader,
                                                   const qvMaths::Vector& position);

        GraphicsLogCapture log;
        qvGraphics::dx12::Dx12Renderer* renderer = nullptr;
        ID3D12Device* device = nullptr;
        qvGraphics::dx12::Dx12ResourceEngine* engine = nullptr;
        std::unique_ptr<Dx12TestContext> context;
        std::vector<std::unique_ptr<qvGraphics::dx12::Dx12Texture>> textures;
    };
}
