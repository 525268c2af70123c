#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>
#include <QuenvarGraphics/dx12/portable/Dx12RootSignatureLayout.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureMask.h>
#include <QuenvarMemory/SingletonClass.h>

#include <functional>
#include <map>

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12RootSignatureManager;
    }
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::dx12::Dx12RootSignatureManager);

namespace qvGraphics
{
    namespace dx12
    {
        class Dx12RootSignatureManager;
    }
}
namespace qvGraphics
{
    namespace dx12
    {
        // A root signature shared by every program whose stages bind the same registers, with each register's
        // index in its table (for constant buffers bound as root views: its root parameter).
        struct Dx12RootSignature
        {
            ComPtr<ID3D12RootSignature> rootSignature;
            Dx12RegisterIndices cbvIndices;
            Dx12RegisterIndices srvIndices;
            Dx12RegisterIndices uavIndices;
            Dx12RegisterIndices samplerIndices;
            // Where its constant buffers went: in the table, or each in a root view (cbvIndices then names
            // root parameters).
            bool constantBuffersAsRootViews = false;
        };

        // Root signatures by signature mask, made once per distinct mask and kept until the renderer shuts
        // down; a mask whose root signature could not be made is tried again on its next request.
        class QV_GRAPHICS_API Dx12RootSignatureManager : public qvCommon::SingletonClass<Dx12RootSignatureManager>
        {
            friend class qvCommon::SingletonClass<Dx12RootSignatureManager>;

        public:
            using CreateRootSignature = std::function<HRESULT(const void* bytes, size_t size, ComPtr<ID3D12RootSignature>&)>;

            ~Dx12RootSignatureManager() override;

            // Null after logging when the root signature cannot be made. The record lives as long as the manager.
            Dx12RootSignature* getOrCreate(const Dx12SignatureMask& mask);

            size_t getCount() const { return _records.size(); }

            // Where constant buffers go in the root signatures made from now on (those already made keep
            // theirs); the renderer sets it from what its device reads, before any program compiles.
            void setConstantBufferBinding(Dx12ConstantBufferBinding binding) { _constantBuffers = binding; }
            Dx12ConstantBufferBinding getConstantBufferBinding() const { return _constantBuffers; }

            // What the device was found to read, which every new manager starts with.
            static void setDeviceConstantBufferBinding(Dx12ConstantBufferBinding binding);
            static Dx12ConstantBufferBinding getDeviceConstantBufferBinding();

            // Replaces the device's creation, for tests; empty is the device's own.
            void setCreateSeam(CreateRootSignature create) { _create = std::move(create); }

        private:
            Dx12RootSignatureManager();
            bool _buildRootSignature(Dx12RootSignature& record, const Dx12SignatureMask& mask);

            std::map<Dx12SignatureMask, Dx12RootSignature*> _records;
            Dx12ConstantBufferBinding _constantBuffers;
            CreateRootSignature _create;
        };
    }
}
