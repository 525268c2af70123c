/*
 * Starts the main system on a Dx12Renderer for a test, shuts it down again, and builds the objects
 * the tests draw with. SetUp fills renderer, device, engine and context, and the helpers rely on
 * those members, so they are of use only between a successful SetUp and TearDown. Textures made
 * here stay in the fixture's list until TearDown, while programs and meshes pass to the caller.
 * Results are checked by mapping a texture and reading its bytes, which can also be saved as an
 * image.
 */
#include "Dx12CompositionTestSupport.h"

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/scene/BoundingBox.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/RecordingUiBackEnd.h>

#include <testSupport/ArtifactImages.h>

#include <algorithm>

#include <cstring>

using namespace qvGraphics;
using namespace qvGraphics::dx12;

namespace qvTestSupport
{
    // Expects at least 12 floats, since the fixed indices reach vertex 2 and a vertex takes four
    // floats. withTexCoords only adds a second attribute to the declared layout, on buffer slot 1;
    // the data written is the same either way.
    Dx12TestMesh::Dx12TestMesh(ID3D12Device* device, const std::vector<float>& positions, bool withTexCoords)
    {
        MeshInputLayout layout;
        MeshInputLayoutAttribute position;
        position._name = "POSITION";
        position._format = R32G32B32A32_FLOAT;
        layout.addAttribute(position);
        if (withTexCoords)
        {
            MeshInputLayoutAttribute uv;
            uv._name = "TEXCOORD";
            uv._format = R32G32_FLOAT;
            uv._bufferIndex = 1;
            layout.addAttribute(uv);
        }
        setInputLayout(layout);
        setTopology(PRIMITIVE_TOPOLOGY_TRIANGLELIST);
        const size_t bytes = positions.size() * sizeof(float);
        _vertices = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, bytes);
        writeBytes(_vertices.Get(), positions.data(), bytes);
        // The stride of 16 is four floats of 4 bytes, so 12 floats give a view of 48 bytes, which
        // is three vertices.
        _vertexView = {_vertices->GetGPUVirtualAddress(), static_cast<UINT>(bytes), 16};
        const uint16_t indices[] = {0, 1, 2};
        _indices = committedBuffer(device, D3D12_HEAP_TYPE_UPLOAD, sizeof(indices));
        writeBytes(_indices.Get(), indices, sizeof(indices));
        _indexView = {_indices->GetGPUVirtualAddress(), sizeof(indices), DXGI_FORMAT_R16_UINT};
    }

    // The factories go in before initialize, which needs them to build the renderer. A failed
    // ASSERT leaves SetUp early, in which case GoogleTest skips the test body but still runs
    // TearDown.
    void Dx12CompositionTest::SetUp()
    {
        qvWinUi::MainSystem::setBackEndFactory(RecordingWindowingSystem::create);
        qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
        system.setLibraryProbe(nullptr);
        // The requested API is ignored: whatever the configuration asks for, a Dx12Renderer
        // results.
        system.setRendererFactory([](RENDERING_API) -> Renderer* { return new Dx12Renderer(); });
        LogManager::getInstanceRef().setReceiver(&log);
        Configuration configuration;
        configuration.setWantedApi(D3D12);
        ASSERT_TRUE(system.initialize(configuration));
        renderer = Dx12Renderer::getCurrent();
        ASSERT_NE(renderer, nullptr);
        device = currentDx12Device();
        engine = &Dx12ResourceEngine::getInstanceRef();
        // Dropping the pipeline manager here keeps the current description of an earlier test from
        // reaching this one.
        Dx12PsoManager::kill();
        context = std::make_unique<Dx12TestContext>();
        context->prepare(RenderContextDescriptor(32, 16, true, false));
        RenderContextManager::getInstanceRef().activateContext(context.get());
        // Start-up messages are removed so that count and the log checks see only what the test
        // itself causes.
        log.entries.clear();
    }

    // Work is flushed before the objects it may use are destroyed, and textures and context go
    // before the main system they were made under. The null check covers a SetUp that stopped
    // before it had a renderer.
    void Dx12CompositionTest::TearDown()
    {
        if (renderer != nullptr)
        {
            engine->flushRequests();
            renderer->flushSystem();
            Dx12PsoManager::kill();
        }
        // The manager holds a plain pointer to the context, so it has to let go before
        // context.reset() deletes the object.
        if (RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting())
            contexts->activateContext(nullptr);
        textures.clear();
        context.reset();
        qvGraphics::MainSystem::kill();
    }

    // The fixture keeps ownership and the returned pointer is good until TearDown. A failed load
    // marks the test as failed but still returns the texture.
    Dx12Texture* Dx12CompositionTest::renderTarget(const std::string& name, unsigned int width, unsigned int height, FORMAT format, bool gamma,
                                                   unsigned int slices, unsigned int mips, TEX_RENDER_FLAG flag)
    {
        auto texture = std::make_unique<Dx12Texture>();
        texture->setResourceName(name.c_str());
        texture->setRenderFlag(flag);
        texture->setTextureFormat(format);
        texture->setGammaCorrected(gamma);
        texture->setWidth(width);
        texture->setHeight(height);
        texture->setDepthOrArraySize(slices);
        texture->setMips(mips);
        EXPECT_TRUE(texture->load()) << name;
        engine->flushRequests();
        // Growth of the vector moves the unique_ptrs, not the textures, so pointers handed out
        // earlier stay valid.
        textures.push_back(std::move(texture));
        return textures.back().get();
    }

    // Assumes four bytes per texel, and x and y inside the chosen mip. A failed map is reported as
    // a test failure and gives four zeros.
    std::array<unsigned char, 4> Dx12CompositionTest::texel(Texture* texture, unsigned int slice, unsigned int mip, unsigned int x, unsigned int y,
                                                            const std::string& artifact)
    {
        std::array<unsigned char, 4> out = {0, 0, 0, 0};
        const MapResult mapped = texture->map(MapRequestDescriptor(MAP_READ, slice, mip));
        if (mapped._data == nullptr)
        {
            ADD_FAILURE() << "no map of slice " << slice << " mip " << mip;
            return out;
        }
        // Rows are stepped by the mapped pitch, not by the width: with a pitch of 256, texel (7,
        // 3) starts at byte 3 * 256 + 7 * 4 = 796.
        std::memcpy(out.data(), mapped._data + y * mapped._rowPitch + x * 4, 4);
        if (!artifact.empty())
        {
            // A mip halves the size with each level but never drops below 1: a width of 8 is 4 at
            // mip 1, and a width of 4 at mip 3 is 1 rather than 0.
            const unsigned int width = std::max(1u, texture->getWidth() >> mip);
            const unsigned int height = std::max(1u, texture->getHeight() >> mip);
            std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
            // Copying row by row drops the padding the pitch may add, since the saved image is
            // tightly packed.
            for (unsigned int row = 0; row < height; ++row)
                std::memcpy(pixels.data() + row * width * 4, mapped._data + row * mapped._rowPitch, width * 4);
            saveArtifact(artifact, pixels.data(), width, height);
        }
        texture->unmap(UnmapRequestDescriptor());
        return out;
    }

    void Dx12CompositionTest::clear(D3D12_CPU_DESCRIPTOR_HANDLE view, const float colour[4])
    {
        Recording recording(device);
        ASSERT_TRUE(recording.valid());
        recording.list()->ClearRenderTargetView(view, colour, 0, nullptr);
        recording.submit(*renderer);
    }

    D3D12_CPU_DESCRIPTOR_HANDLE Dx12CompositionTest::writtenView(ID3D12DescriptorHeap* heap, unsigned int index) const
    {
        D3D12_CPU_DESCRIPTOR_HANDLE handle = cpuHeapStart(heap);
        // The distance between descriptors depends on the device, so the size comes from the
        // renderer. The index counts written views, which can differ from target slots when a
        // target writes none.
        handle.ptr += static_cast<SIZE_T>(index) * renderer->getRtvDescriptorSize();
        return handle;
    }

    std::unique_ptr<Dx12Program> Dx12CompositionTest::compiled(const char* name, const char* vertex, const char* pixel, const char* compute)
    {
        auto program = std::make_unique<Dx12Program>();
        program->setResourceName(name);
        program->setProfile(PROFILE_SM_5_0);
        ProgramSourcesHolder holder;
        if (vertex != nullptr)
            holder.setVertexMemory(vertex);
        if (pixel != nullptr)
            holder.setPixelMemory(pixel);
        if (compute != nullptr)
            holder.setComputeMemory(compute);
        // A failed compile marks the test as failed, yet the program is still returned.
        EXPECT_TRUE(program->compileSources(holder)) << name;
        return program;
    }

    size_t Dx12CompositionTest::count(const std::string& message, const std::string& source) const
    {
        return static_cast<size_t>(std::count_if(log.entries.begin(), log.entries.end(),
                                                 [&](const auto& entry) { return entry.message == message && entry.source == source; }));
    }

    std::unique_ptr<Dx12TestMesh> Dx12CompositionTest::sceneTriangle() const
    {
        auto mesh = std::make_unique<Dx12TestMesh>(device, std::vector<float>{-2.f, -2.f, 0.f, 1.f, 2.f, -2.f, 0.f, 1.f, -2.f, 2.f, 0.f, 1.f});
        mesh->setBounds(BoundingBox(qvMaths::Vector(0, 0, 0), 3.0f));
        // The mesh constructor fills the buffers without setting counts, so they are given here.
        mesh->setVertexCount(3);
        mesh->setIndexCount(3);
        return mesh;
    }

    Entity* Dx12CompositionTest::addPlacedEntity(RenderQueue* queue, Mesh* mesh, Shader* shader, const qvMaths::Vector& position)
    {
        Entity* entity = queue->addEntity();
        Node* node = NodeManager::getInstanceRef().create();
        node->setPositionRelative(position);
        entity->setParentNode(node);
        entity->setRenderInfo(EntityRenderInfo(mesh, shader));
        return entity;
    }
}
