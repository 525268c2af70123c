/*
 * Gives raytracing code an object that answers its queries and copies what it is handed, so that
 * tests can assert on the copies. The fixture installs it together with a mesh address lookup
 * before a test runs, and takes both away afterwards, once the engine has finished the work that
 * may still call them. Addresses follow from mesh ids and can be worked out by hand. Sizes and the
 * refusal flag are plain members, which lets a test switch to a failing answer halfway through.
 */
#pragma once

// A "supported" raytracing seam for a device without raytracing: made-up prebuild sizes, state objects that
// only count references, and 32-byte identifiers derived from the export names. Builds and dispatches are
// recorded, not run: the buffers built into are real ones of the device.

#include "Dx12TestSupport.h"

#include <QuenvarGraphics/dx12/Dx12Program.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingDevice.h>
#include <QuenvarGraphics/dx12/Dx12RaytracingState.h>
#include <QuenvarGraphics/dx12/Dx12Shader.h>
#include <QuenvarGraphics/dx12/portable/Dx12MeshGpuAddresses.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <array>
#include <map>
#include <string>
#include <vector>

namespace qvTestSupport
{
    // Has to be created with new, since the last Release deletes it.
    class FakeStateObject final : public ID3D12StateObject
    {
    public:
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override
        {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++_references; }
        ULONG STDMETHODCALLTYPE Release() override
        {
            // Held in a local because the member can no longer be read once the object has deleted
            // itself.
            const ULONG left = --_references;
            if (left == 0)
                delete this;
            return left;
        }
        HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
        // Succeeds, unlike the private data calls, so that code naming its objects sees no error.
        HRESULT STDMETHODCALLTYPE SetName(LPCWSTR) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE GetDevice(REFIID, void** device) override
        {
            *device = nullptr;
            return E_NOINTERFACE;
        }

    private:
        // Starts at one, the creator's reference, as is usual for COM objects.
        ULONG _references = 1;
    };

    // What one pipeline creation was given, copied while the description was valid.
    struct RecordedPipeline
    {
        // One element per subobject in the order given, so both presence and order can be checked.
        std::vector<D3D12_STATE_SUBOBJECT_TYPE> types;
        std::vector<std::wstring> hitGroups;
        // Holds the first export of each association; further exports in the same association are
        // not kept.
        std::vector<std::wstring> associatedExports;
        // Stays 0 when the description has no pipeline configuration.
        UINT depth = 0;
    };

    struct RecordedBuild
    {
        D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE type;
        // Counts instances for a top level build and geometries for a bottom level one.
        UINT descs = 0;
        D3D12_GPU_VIRTUAL_ADDRESS destination = 0;
        // The first geometry of a bottom level build. It stays zeroed for a top level one.
        D3D12_RAYTRACING_GEOMETRY_DESC geometry = {};
    };

    class FakeRaytracing : public qvGraphics::dx12::Dx12RaytracingDevice
    {
    public:
        bool isSupported() override { return true; }
        // An ordinary resource state, because the real device creating these buffers has no
        // raytracing and could not use the dedicated one.
        uint32_t accelerationStructureState() override { return D3D12_RESOURCE_STATE_UNORDERED_ACCESS; }

        void getPrebuildInfo(const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_INPUTS& inputs,
                             D3D12_RAYTRACING_ACCELERATION_STRUCTURE_PREBUILD_INFO& info) override
        {
            const bool top = inputs.Type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
            // Setting either size to 0 makes the matching prebuild query look failed.
            info.ResultDataMaxSizeInBytes = top ? tlasSize : blasSize;
            info.ScratchDataSizeInBytes = 512;
            info.UpdateScratchDataSizeInBytes = 0;
        }

        void buildAccelerationStructure(ID3D12GraphicsCommandList*, const D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC& build) override
        {
            RecordedBuild recorded;
            recorded.type = build.Inputs.Type;
            recorded.descs = build.Inputs.NumDescs;
            recorded.destination = build.DestAccelerationStructureData;
            // The geometry pointer shares a union with the instance address, so it may be read
            // just for the bottom level. In a top level build the same bits are a GPU address.
            if (recorded.type == D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL && build.Inputs.pGeometryDescs != nullptr)
                recorded.geometry = build.Inputs.pGeometryDescs[0];
            builds.push_back(recorded);
        }

        HRESULT createStateObject(const D3D12_STATE_OBJECT_DESC& description,
                                  qvGraphics::dx12::ComPtr<ID3D12StateObject>& stateObject) override
        {
            RecordedPipeline pipeline;
            for (UINT i = 0; i < description.NumSubobjects; ++i)
            {
                const D3D12_STATE_SUBOBJECT& subobject = description.pSubobjects[i];
                pipeline.types.push_back(subobject.Type);
                if (subobject.Type == D3D12_STATE_SUBOBJECT_TYPE_HIT_GROUP)
                    pipeline.hitGroups.push_back(static_cast<const D3D12_HIT_GROUP_DESC*>(subobject.pDesc)->HitGroupExport);
                // Names are copied into strings here because the description belongs to the caller
                // and may be gone when a test looks.
                if (subobject.Type == D3D12_STATE_SUBOBJECT_TYPE_SUBOBJECT_TO_EXPORTS_ASSOCIATION)
                    pipeline.associatedExports.push_back(
                        static_cast<const D3D12_SUBOBJECT_TO_EXPORTS_ASSOCIATION*>(subobject.pDesc)->pExports[0]);
                if (subobject.Type == D3D12_STATE_SUBOBJECT_TYPE_RAYTRACING_PIPELINE_CONFIG)
                    pipeline.depth = static_cast<const D3D12_RAYTRACING_PIPELINE_CONFIG*>(subobject.pDesc)->MaxTraceRecursionDepth;
            }
            // Recorded before the refusal is decided, so a test can also see what a refused
            // attempt contained.
            pipelines.push_back(pipeline);
            if (refuseStateObjects)
                return E_INVALIDARG;
            // Its one reference taken over: MinGW's ComPtr::Attach would add a second, never released.
            *stateObject.ReleaseAndGetAddressOf() = new FakeStateObject();
            return S_OK;
        }

        // Gives the low byte of each character, padded with 0xEE to 32 bytes: "Hit" becomes H, i,
        // t and 29 padding bytes. Names that agree in their first 32 characters get equal
        // identifiers. Exports are not checked against the state object, so an unknown name gets
        // an identifier too.
        const void* getShaderIdentifier(ID3D12StateObject* stateObject, const wchar_t* exportName) override
        {
            if (stateObject == nullptr)
                return nullptr;
            // Map elements stay where they are when others are added, so pointers returned earlier
            // remain valid.
            std::array<unsigned char, 32>& identifier = identifiers[exportName];
            const std::wstring name = exportName;
            for (size_t i = 0; i < identifier.size(); ++i)
                identifier[i] = static_cast<unsigned char>(i < name.size() ? name[i] : 0xEE);
            return identifier.data();
        }

        void dispatchRays(ID3D12GraphicsCommandList*, ID3D12StateObject*, const D3D12_DISPATCH_RAYS_DESC&) override { ++dispatches; }

        // Recorded only: the platform's device has no such view.
        void createAccelerationStructureView(const D3D12_SHADER_RESOURCE_VIEW_DESC& view, D3D12_CPU_DESCRIPTOR_HANDLE) override
        {
            // The descriptor handle is ignored, so nothing is written to the heap; the description
            // is all a test can look at.
            structureViews.push_back(view);
        }

        size_t countBuilds(D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE type) const
        {
            size_t count = 0;
            // A comparison adds 1 when it holds and 0 otherwise.
            for (const RecordedBuild& build : builds)
                count += build.type == type;
            return count;
        }

        uint64_t blasSize = 256;
        uint64_t tlasSize = 256;
        bool refuseStateObjects = false;
        std::vector<RecordedBuild> builds;
        std::vector<D3D12_SHADER_RESOURCE_VIEW_DESC> structureViews;
        std::vector<RecordedPipeline> pipelines;
        std::map<std::wstring, std::array<unsigned char, 32>> identifiers;
        int dispatches = 0;
    };

    // A mesh of the base's description only, its streams at made-up GPU addresses.
    class PlainMesh : public qvGraphics::Mesh
    {
    public:
        // Describes three vertices with a single attribute. The load state is assigned directly,
        // so a mesh can pose as still loading without any load taking place.
        explicit PlainMesh(uint32_t id, qvGraphics::RESOURCE_LOAD_STATE state = qvGraphics::LOADED, bool withPosition = true)
        {
            setId(id);
            _loadState = state;
            qvGraphics::MeshInputLayout layout;
            qvGraphics::MeshInputLayoutAttribute position;
            position._name = withPosition ? "POSITION" : "NORMAL";
            position._format = qvGraphics::R32G32B32_FLOAT;
            layout.addAttribute(position);
            setInputLayout(layout);
            setVertexCount(3);
        }
        // Nothing was ever allocated on the GPU, so there is nothing to give back.
        void unload() override {}

        // Answers from the id alone: id 2 gives vertices at 0x102000. It succeeds whatever the
        // load state is, so a mesh still loading has to be held back by the calling code.
        static bool lookUp(const qvGraphics::Mesh& mesh, qvGraphics::dx12::Dx12MeshGpuAddresses& addresses)
        {
            addresses.vertexBuffers = {0x100000ull + 0x1000ull * mesh.getId()};
            addresses.hasIndexBuffer = mesh.getIndexCount() != 0;
            addresses.indexBuffer = addresses.hasIndexBuffer ? 0x900000ull + 0x1000ull * mesh.getId() : 0;
            return true;
        }
    };

    // A program that counts as compiled, of the kind its sources make it.
    class MarkedProgram : public qvGraphics::dx12::Dx12Program
    {
    public:
        // The source texts are mere words that would not compile. They decide whether this is a
        // raytracing program or a vertex and pixel one, and the load state is then set by hand.
        MarkedProgram(const char* name, unsigned int id, bool raytracing)
        {
            setResourceName(name);
            setId(id);
            qvGraphics::ProgramSourcesHolder sources;
            if (raytracing)
                sources.setRaytracingMemory("library");
            else
            {
                sources.setVertexMemory("vertex");
                sources.setPixelMemory("pixel");
            }
            setFromMemory(sources);
            _loadState = qvGraphics::LOADED;
        }
    };

    // The program stays with the caller and is handed over as a plain pointer, so declare it
    // before the shader to have it destroyed later.
    inline std::unique_ptr<qvGraphics::dx12::Dx12Shader> namedShader(const char* name, unsigned int id, qvGraphics::Program* program)
    {
        auto shader = std::make_unique<qvGraphics::dx12::Dx12Shader>();
        shader->setResourceName(name);
        shader->setId(id);
        shader->setProgram(program);
        return shader;
    }

    // The real device, with the supported seam in place for each test; plain meshes answer made-up addresses,
    // back-end meshes their own.
    class Dx12RaytracingSeamTest : public Dx12Test
    {
    protected:
        void SetUp() override
        {
            Dx12Test::SetUp();
            qvGraphics::dx12::setDx12RaytracingDevice(&raytracing);
            // Saved before it is replaced, both to answer for other meshes and to be put back at
            // the end.
            meshLookup = qvGraphics::dx12::dx12MeshAddressLookup();
            qvGraphics::dx12::dx12MeshAddressLookup() = [this](const qvGraphics::Mesh& mesh,
                                                                qvGraphics::dx12::Dx12MeshGpuAddresses& addresses) {
                if (dynamic_cast<const PlainMesh*>(&mesh) != nullptr)
                    return PlainMesh::lookUp(mesh, addresses);
                // An empty lookup counts as not found, where calling it would throw.
                return meshLookup && meshLookup(mesh, addresses);
            };
        }

        void TearDown() override
        {
            // Ends the test's own requests while the seam is still in place. Releasing the default
            // state may leave more work, hence the second flush, and the device is removed after
            // that.
            flush();
            qvGraphics::dx12::Dx12RaytracingState::releaseDefault();
            qvGraphics::dx12::Dx12RaytracingState::setDefaultTriangleMesh(nullptr);
            flush();
            qvGraphics::dx12::setDx12RaytracingDevice(nullptr);
            // The installed function captures this fixture, so it must be replaced before the
            // fixture is destroyed.
            qvGraphics::dx12::dx12MeshAddressLookup() = meshLookup;
            Dx12Test::TearDown();
        }

        void flush() { qvGraphics::dx12::Dx12ResourceEngine::getInstanceRef().flushRequests(); }

        // A member of the fixture, which is made anew for each test, so the records start empty.
        FakeRaytracing raytracing;
        // The back-end's own, registered by its mesh class.
        qvGraphics::dx12::Dx12MeshAddressLookup meshLookup;
    };
}
