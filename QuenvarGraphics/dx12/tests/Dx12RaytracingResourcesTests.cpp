// Raytracing over the back-end's own resources: a mesh uploaded on the device gives its streams to the BLAS
// and the hit records, and a hit shader's prepared tables give the records their descriptor handles.
#include "Dx12ProgramTestSupport.h"
#include "Dx12RaytracingTestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Buffer.h>
#include <QuenvarGraphics/dx12/Dx12ConstantBuffer.h>
#include <QuenvarGraphics/dx12/Dx12Mesh.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingPass.h>
#include <QuenvarGraphics/dx12/Dx12Renderer.h>
#include <QuenvarGraphics/dx12/Dx12RenderQueue.h>
#include <QuenvarGraphics/dx12/Dx12RootSignatureManager.h>
#include <QuenvarGraphics/dx12/Dx12Sampler.h>
#include <QuenvarGraphics/dx12/Dx12Texture.h>
#include <QuenvarGraphics/dx12/portable/Dx12ShaderTableWriter.h>
#include <QuenvarGraphics/dx12/portable/Dx12ValueCalls.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarMaths/Vector.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace qvGraphics;
using namespace qvGraphics::dx12;
using namespace qvTestSupport;

namespace
{
    // Runs the raytracing path on meshes, samplers and programs made on the device, while
    // acceleration-structure builds and pipelines are recorded by the seam. Each test keeps its
    // queue and mesh as locals, and the arrays below supply the vertex and index bytes, so the
    // expected strides and counts follow from them.
    class Dx12RaytracingResourcesTest : public Dx12RaytracingSeamTest
    {
    protected:
        void TearDown() override
        {
            // The next test chooses its own constant-buffer binding.
            Dx12RootSignatureManager::kill();
            Dx12RaytracingSeamTest::TearDown();
        }

        // A triangle: positions in buffer 0, normals in buffer 1, three 16-bit indices; uploaded and LOADED.
        void loadTriangle(Dx12Mesh& mesh)
        {
            // The ASSERTs in this helper end only the helper and not the calling test, which goes
            // on with an unloaded mesh unless it checks for itself.
            mesh.setResourceName("traced");
            MeshInputLayout layout;
            for (const char* name : {"POSITION", "NORMAL"})
            {
                MeshInputLayoutAttribute attribute;
                attribute._name = name;
                attribute._format = R32G32B32_FLOAT;
                // The count is read before the attribute is added, giving 0 for POSITION and 1 for
                // NORMAL, so each has its own vertex buffer; the two buffers below must be added
                // in the same order.
                attribute._bufferIndex = layout.getAttributeCount();
                layout.addAttribute(attribute);
            }
            mesh.setInputLayout(layout);
            mesh.addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(positions), sizeof(positions)), 0);
            mesh.addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(normals), sizeof(normals)), 0);
            mesh.setVertexCount(3);
            // Qualified because the Windows headers define a UINT16 type of their own, which would
            // make the bare name ambiguous.
            mesh.setIndexFormat(qvGraphics::UINT16);
            mesh.setIndexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(indices), sizeof(indices)));
            mesh.setIndexCount(3);
            ASSERT_TRUE(mesh.load());
            flush();
            ASSERT_EQ(mesh.getLoadState(), LOADED);
        }

        static D3D12_GPU_VIRTUAL_ADDRESS addressOf(const Dx12Buffer* buffer)
        {
            // A missing buffer or resource gives 0, which is no valid GPU address. Comparing two
            // addresses proves something only once 0 is ruled out, as two missing buffers would
            // compare equal.
            return buffer != nullptr && buffer->getResource() != nullptr ? buffer->getResource()->GetGPUVirtualAddress() : 0;
        }

        Entity* addTraced(Dx12RenderQueue& queue, Mesh* mesh, Shader* hit)
        {
            Entity* entity = queue.addEntity();
            entity->setRenderInfo(EntityRenderInfo(mesh, nullptr));
            entity->getRenderInfo().getSlot(0)->getLod(0)->setRaytracingShader(hit);
            return entity;
        }

        // Three vertices of three floats, 36 bytes in all and 12 per vertex, the stride the BLAS
        // is expected to use.
        float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
        uint16_t indices[3] = {0, 1, 2};
    };

    TEST_F(Dx12RaytracingResourcesTest, ALoadedMeshsBlasReadsItsOwnVertexAndIndexBuffers)
    {
        Dx12Mesh mesh;
        loadTriangle(mesh);
        ASSERT_NE(addressOf(mesh.getGpuVertexBuffer(0)), 0u);
        ASSERT_NE(addressOf(&mesh.getGpuIndexBuffer()), 0u);
        Dx12RenderQueue queue;
        flush();
        // Builds recorded while the mesh and the queue were made are dropped, so the count and
        // builds[0] below concern the traced mesh alone.
        raytracing.builds.clear();

        addTraced(queue, &mesh, nullptr);
        queue.setRaytraced(true);
        flush();
        ASSERT_EQ(raytracing.countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL), 1u);
        const RecordedBuild& blas = raytracing.builds[0];
        ASSERT_EQ(blas.type, D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL);
        const D3D12_RAYTRACING_GEOMETRY_TRIANGLES_DESC& triangles = blas.geometry.Triangles;
        EXPECT_EQ(triangles.VertexBuffer.StartAddress, addressOf(mesh.getGpuVertexBuffer(0)));
        EXPECT_EQ(triangles.VertexBuffer.StrideInBytes, 12u);
        EXPECT_EQ(triangles.VertexCount, 3u);
        EXPECT_EQ(triangles.VertexFormat, DXGI_FORMAT_R32G32B32_FLOAT);
        EXPECT_EQ(triangles.IndexBuffer, addressOf(&mesh.getGpuIndexBuffer()));
        EXPECT_EQ(triangles.IndexCount, 3u);
        EXPECT_EQ(triangles.IndexFormat, DXGI_FORMAT_R16_UINT);
        const std::vector<D3D12_RAYTRACING_INSTANCE_DESC>& instances = queue.getRaytracingState().getRecordedInstances();
        ASSERT_EQ(instances.size(), 1u);
        // The instance has to reference the address the bottom-level build wrote to, which links
        // the two levels.
        EXPECT_EQ(instances[0].AccelerationStructure, blas.destination);
        queue.clearQueue();
    }

    TEST_F(Dx12RaytracingResourcesTest, HitRecordsCarryTheirShadersTableHandlesAndTheMeshStreams)
    {
        // A hit library cannot be compiled here: the stand-in takes the registers, root signature and default
        // heaps of a program compiled on the device (t0, s0 and b0 in its table), as a library would have them.
        Dx12RootSignatureManager::kill();
        // The binding is set on a fresh manager before anything is compiled, because the program's
        // root signature takes it up; b0 then lies in the descriptor table next to t0.
        Dx12RootSignatureManager::getInstanceRef().setConstantBufferBinding(Dx12ConstantBufferBinding::DESCRIPTOR_TABLE);
        Dx12Program compiled;
        compiled.setResourceName("Textured");
        compiled.setProfile(PROFILE_SM_5_0);
        ProgramSourcesHolder sources;
        sources.setVertexMemory(dx12Programs::offsetVertex);
        sources.setPixelMemory(dx12Programs::texturedPixel);
        ASSERT_TRUE(compiled.compileSources(sources)) << compiled.getLastCompilationResult().getErrorMessage().getData();
        ASSERT_NE(compiled.rootSignature, nullptr);
        // Declared before the shader that points to it, so it outlives that shader when the test's
        // locals are destroyed in reverse order.
        MarkedProgram hitProgram("Hit", 50, true);
        hitProgram.rootSignature = compiled.rootSignature;
        hitProgram.signatureMask = compiled.signatureMask;
        // The mask was copied from a drawing program and has to be marked as raytracing to match
        // its use as a hit library.
        hitProgram.signatureMask.isRaytracing = true;
        hitProgram.defaultCbvSrvUavHeap = compiled.defaultCbvSrvUavHeap;
        hitProgram.defaultSamplerHeap = compiled.defaultSamplerHeap;
        MarkedProgram raygenMissProgram("RaygenMiss", 51, true);

        Dx12Mesh mesh;
        loadTriangle(mesh);
        Dx12Sampler sampler;
        ASSERT_TRUE(sampler.load());
        Dx12Texture texture;
        auto hit = namedShader("HitShader", 5, &hitProgram);
        hit->addConstantBuffer(0, 0)->addPassMemorySlot()->setFromVector(qvMaths::Vector(1, 2, 3, 4));
        // The texture is not loaded in this test; the checks below concern heap kinds, counts and
        // table addresses, not descriptor contents.
        hit->addTexture(&texture, 0, 0);
        hit->addSampler(&sampler, 0, 0);
        auto raygenMiss = namedShader("RaygenMissShader", 6, &raygenMissProgram);

        // The lookup prepares the shader's tables in CPU-only heaps, which the dispatch copies.
        const Dx12ShaderDescriptorHeaps own = dx12ShaderHeapLookup()(*hit);
        ASSERT_NE(own.resources, nullptr);
        ASSERT_NE(own.samplers, nullptr);
        EXPECT_EQ(descriptionOf(own.resources).Type, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        // One descriptor for t0 and one for b0; the sampler s0 lives in the other heap, since
        // D3D12 keeps samplers apart.
        EXPECT_EQ(descriptionOf(own.resources).NumDescriptors, 2u);
        EXPECT_EQ(descriptionOf(own.resources).Flags, D3D12_DESCRIPTOR_HEAP_FLAG_NONE);
        EXPECT_EQ(descriptionOf(own.samplers).Type, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
        EXPECT_EQ(descriptionOf(own.samplers).Flags, D3D12_DESCRIPTOR_HEAP_FLAG_NONE);
        // This shader has no bindings, so the lookup gives null heaps and it takes no room in the
        // dispatch heaps.
        const Dx12ShaderDescriptorHeaps none = dx12ShaderHeapLookup()(*raygenMiss);
        EXPECT_EQ(none.resources, nullptr);
        EXPECT_EQ(none.samplers, nullptr);

        Dx12RenderQueue queue;
        // Two entities with the same mesh and shader still get a record each, and each record its
        // own copy of the tables: 2 x 2 resource descriptors and 2 x 1 samplers.
        addTraced(queue, &mesh, hit.get());
        addTraced(queue, &mesh, hit.get());
        queue.setRaytraced(true);
        // Declared after the queue, so it is destroyed first and can unregister from a live queue.
        Dx12RaytracingPass pass;
        pass.setRaygenMissShader(raygenMiss.get());
        pass.setRq(&queue);
        Dx12HitShaderChangeListener& bindings = pass.getBindings();
        ASSERT_EQ(bindings.getHitRecords().size(), 2u);
        EXPECT_EQ(bindings.getResourceDescriptorCount(), 4u);
        EXPECT_EQ(bindings.getSamplerDescriptorCount(), 2u);

        // Sized to the counts just checked: four resource descriptors, then two samplers. Only
        // type and size change for the second heap; it stays shader visible, which descriptor
        // tables need at dispatch.
        D3D12_DESCRIPTOR_HEAP_DESC heapDescription = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 4, D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
        ComPtr<ID3D12DescriptorHeap> resourceHeap, samplerHeap;
        ASSERT_EQ(device->CreateDescriptorHeap(&heapDescription, IID_PPV_ARGS(resourceHeap.GetAddressOf())), S_OK);
        heapDescription.Type = D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
        heapDescription.NumDescriptors = 2;
        ASSERT_EQ(device->CreateDescriptorHeap(&heapDescription, IID_PPV_ARGS(samplerHeap.GetAddressOf())), S_OK);
        bindings.writeShaderTables(resourceHeap.Get(), samplerHeap.Get());
        // Every dispatch prepares the tables anew, into heaps of the same kinds.
        ASSERT_EQ(hit->getHeapCount(), 2u);
        EXPECT_EQ(descriptionOf(hit->getHeap(0)).Type, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
        EXPECT_EQ(descriptionOf(hit->getHeap(1)).Type, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);

        Dx12Buffer& table = bindings.getHitGroupTable();
        ASSERT_EQ(table.getLoadState(), LOADED);
        const MapResult mapped = table.map(MapRequestDescriptor(MAP_READ, 0));
        ASSERT_NE(mapped._data, nullptr);
        const uint64_t resourceStart = gpuHeapStart(resourceHeap.Get()).ptr;
        const uint64_t samplerStart = gpuHeapStart(samplerHeap.Get()).ptr;
        // Descriptor sizes vary by device and by heap type, so the expected steps are asked for
        // instead of written as constants.
        const uint64_t resourceStep = renderer->getCbvSrvUavDescriptorSize();
        const uint64_t samplerStep = renderer->getSamplerDescriptorSize();
        ASSERT_NE(resourceStart, 0u);
        // After the identifier: the resource table, the sampler table, the vertex and the index buffer. The
        // raygen/miss shader has no tables, so the first record's copies start each heap.
        for (unsigned int record = 0; record < 2; ++record)
        {
            SCOPED_TRACE(record);
            uint64_t arguments[4] = {};
            // Each argument is 8 bytes: record 0 is read right after its identifier, record 1 one
            // whole stride further on.
            std::memcpy(arguments, mapped._data + record * kShaderRecordStride + kShaderIdentifierBytes, sizeof(arguments));
            EXPECT_EQ(std::memcmp(mapped._data + record * kShaderRecordStride, raytracing.identifiers.at(L"hitGroup_HitShader").data(), 32), 0);
            // Record 0 points at the heap's start and record 1 two descriptors on, past the first
            // copy of t0 and b0; samplers move on by one.
            EXPECT_EQ(arguments[0], resourceStart + 2 * record * resourceStep);
            EXPECT_EQ(arguments[1], samplerStart + record * samplerStep);
            EXPECT_EQ(arguments[2], addressOf(mesh.getGpuVertexBuffer(0)));
            EXPECT_EQ(arguments[3], addressOf(&mesh.getGpuIndexBuffer()));
        }
        table.unmap(UnmapRequestDescriptor());
        queue.clearQueue();
    }
}
