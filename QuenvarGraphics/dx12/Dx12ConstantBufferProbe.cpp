/*
 * Finds out by drawing how constant buffers should be bound on a device. A known colour goes into
 * an upload buffer, a pixel shader writes it to a 1 x 1 target, and the pixel is copied to a
 * readback buffer the CPU can map. The steps depend on each other in order: root signature,
 * pipeline, resources, command list, recording, then submission with a fence wait. The objects are
 * shared through one ProbeObjects local to the draw, and the probe itself only compares the
 * returned pixel with the expected one.
 */
#include <QuenvarGraphics/dx12/Dx12ConstantBufferProbe.h>

#include <QuenvarGraphics/dx12/portable/Dx12BuiltInTexts.h>
#include <QuenvarGraphics/dx12/portable/Dx12Descriptions.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureMask.h>

#include <cstring>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            const HlslBuiltInProgram& probeTexts() { return dx12BuiltInPrograms[DX12_BUILT_IN_CONSTANT_BUFFER_PROBE]; }
            const float probeValue[4] = {0.25f, 0.5f, 0.75f, 1.0f};
            // The probe values as 8-bit channels, each multiplied by 255 and rounded: 0.25 gives
            // 63.75, so 64; 0.5 gives 127.5, so 128; 0.75 gives 191.25, so 191. Change both arrays
            // together.
            const unsigned char expectedPixel[4] = {64, 128, 191, 255};

            // Null on failure, with the compiler's messages dropped, since a shader that does not
            // compile just means the draw cannot be made.
            ComPtr<ID3DBlob> compiled(const char* text, size_t size, const char* target)
            {
                ComPtr<ID3DBlob> bytecode;
                ComPtr<ID3DBlob> errors;
                if (FAILED(compileHlsl(text, size, "ConstantBufferProbe", nullptr, "main", target, 0, bytecode.GetAddressOf(),
                                       errors.GetAddressOf())))
                    return nullptr;
                return bytecode;
            }

            D3D12_HEAP_PROPERTIES heapOf(D3D12_HEAP_TYPE type)
            {
                // The zeroed fields matter: for the default, upload and readback types, Direct3D
                // 12 requires the page property and memory pool to stay unknown, which is zero.
                D3D12_HEAP_PROPERTIES heap = {};
                heap.Type = type;
                return heap;
            }

            // The state has to suit the heap type: Direct3D 12 demands GENERIC_READ for upload
            // buffers and COPY_DEST for readback buffers. Gives null when the device refuses.
            ComPtr<ID3D12Resource> buffer(ID3D12Device* device, D3D12_HEAP_TYPE type, UINT64 size, D3D12_RESOURCE_STATES state)
            {
                const D3D12_HEAP_PROPERTIES heap = heapOf(type);
                const D3D12_RESOURCE_DESC description = bufferDescriptionOf(size);
                ComPtr<ID3D12Resource> resource;
                if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description, state, nullptr,
                                                           IID_PPV_ARGS(resource.GetAddressOf()))))
                    return nullptr;
                return resource;
            }

            // Everything the draw needs; null members when one could not be made.
            struct ProbeObjects
            {
                ComPtr<ID3D12RootSignature> rootSignature;
                ComPtr<ID3D12PipelineState> pipeline;
                ComPtr<ID3D12Resource> constants;
                ComPtr<ID3D12Resource> target;
                ComPtr<ID3D12Resource> readback;
                ComPtr<ID3D12DescriptorHeap> constantHeap;
                ComPtr<ID3D12DescriptorHeap> targetHeap;
                ComPtr<ID3D12CommandAllocator> allocator;
                ComPtr<ID3D12GraphicsCommandList> list;
                ComPtr<ID3D12Fence> fence;
            };

            bool makeRootSignature(ID3D12Device* device, Dx12ConstantBufferBinding binding, ProbeObjects& objects)
            {
                Dx12SignatureMask mask;
                // One constant buffer at slot 0 of the pixel shader is all the layout describes,
                // so it becomes root parameter 0, the index that record binds.
                mask.setSlot(PIXEL_SHADER, Dx12SignatureMask::CONSTANT_BUFFER_CODE, 0);
                const Dx12RootSignatureLayout layout = buildRootSignatureLayout(mask, binding);
                const D3D12_VERSIONED_ROOT_SIGNATURE_DESC description = layout.description();
                ComPtr<ID3DBlob> serialised;
                ComPtr<ID3DBlob> errors;
                // The blob is read only after serialisation succeeded; the && keeps a null blob
                // from being dereferenced.
                return SUCCEEDED(serializeRootSignature(&description, serialised.GetAddressOf(), errors.GetAddressOf())) &&
                       SUCCEEDED(device->CreateRootSignature(0, serialised->GetBufferPointer(), serialised->GetBufferSize(),
                                                             IID_PPV_ARGS(objects.rootSignature.GetAddressOf())));
            }

            bool makePipeline(ID3D12Device* device, ProbeObjects& objects)
            {
                ComPtr<ID3DBlob> vertex = compiled(probeTexts().vertex, std::strlen(probeTexts().vertex), "vs_5_0");
                ComPtr<ID3DBlob> pixel = compiled(probeTexts().pixel, std::strlen(probeTexts().pixel), "ps_5_0");
                if (!vertex || !pixel)
                    return false;
                // The format given here must match that of the target made in makeResources, or
                // the draw does not fit its render target.
                const D3D12_GRAPHICS_PIPELINE_STATE_DESC description =
                    plainTrianglePipelineOf(objects.rootSignature.Get(), {vertex->GetBufferPointer(), vertex->GetBufferSize()},
                                            {pixel->GetBufferPointer(), pixel->GetBufferSize()}, DXGI_FORMAT_R8G8B8A8_UNORM);
                return SUCCEEDED(device->CreateGraphicsPipelineState(&description, IID_PPV_ARGS(objects.pipeline.GetAddressOf())));
            }

            bool makeResources(ID3D12Device* device, ProbeObjects& objects)
            {
                // The colour takes only 16 bytes, but a constant-buffer view must cover a multiple
                // of 256. The readback buffer is 256 bytes to hold one row at the pitch that
                // texture copies require.
                objects.constants = buffer(device, D3D12_HEAP_TYPE_UPLOAD, 256, D3D12_RESOURCE_STATE_GENERIC_READ);
                objects.readback = buffer(device, D3D12_HEAP_TYPE_READBACK, 256, D3D12_RESOURCE_STATE_COPY_DEST);
                void* mapped = nullptr;
                if (!objects.constants || !objects.readback || FAILED(objects.constants->Map(0, nullptr, &mapped)))
                    return false;
                std::memcpy(mapped, probeValue, sizeof(probeValue));
                objects.constants->Unmap(0, nullptr);

                const D3D12_HEAP_PROPERTIES heap = heapOf(D3D12_HEAP_TYPE_DEFAULT);
                D3D12_RESOURCE_DESC description = {};
                description.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
                description.Width = 1;
                description.Height = 1;
                description.DepthOrArraySize = 1;
                description.MipLevels = 1;
                description.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
                description.SampleDesc.Count = 1;
                description.Flags = D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
                // Render-target views are read from the CPU side when recorded, so their heap
                // needs no shader visibility; the constant table is read by the GPU, so its heap
                // does.
                const D3D12_DESCRIPTOR_HEAP_DESC targets = {D3D12_DESCRIPTOR_HEAP_TYPE_RTV, 1, D3D12_DESCRIPTOR_HEAP_FLAG_NONE, 0};
                const D3D12_DESCRIPTOR_HEAP_DESC tables = {D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV, 1,
                                                           D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE, 0};
                // The target starts in the render-target state, which lets record clear it and
                // draw with no barrier first.
                if (FAILED(device->CreateCommittedResource(&heap, D3D12_HEAP_FLAG_NONE, &description, D3D12_RESOURCE_STATE_RENDER_TARGET,
                                                           nullptr, IID_PPV_ARGS(objects.target.GetAddressOf()))) ||
                    FAILED(device->CreateDescriptorHeap(&targets, IID_PPV_ARGS(objects.targetHeap.GetAddressOf()))) ||
                    FAILED(device->CreateDescriptorHeap(&tables, IID_PPV_ARGS(objects.constantHeap.GetAddressOf()))))
                    return false;
                // Views are written into their heaps directly, never copied there.
                device->CreateRenderTargetView(objects.target.Get(), nullptr, cpuHeapStart(objects.targetHeap.Get()));
                const D3D12_CONSTANT_BUFFER_VIEW_DESC view = {objects.constants->GetGPUVirtualAddress(), 256};
                device->CreateConstantBufferView(&view, cpuHeapStart(objects.constantHeap.Get()));
                return true;
            }

            // Expects a list fresh from CreateCommandList: already open, with the pipeline set as
            // its initial state, so no pipeline is set here. It leaves the list open for
            // runAndWait to close.
            void record(Dx12ConstantBufferBinding binding, ProbeObjects& objects)
            {
                ID3D12GraphicsCommandList* list = objects.list.Get();
                const float clear[4] = {0, 0, 0, 0};
                const D3D12_CPU_DESCRIPTOR_HANDLE target = cpuHeapStart(objects.targetHeap.Get());
                // Clearing to zero makes a draw that writes nothing look the same as a shader that
                // read zeros: both fail the comparison.
                list->ClearRenderTargetView(target, clear, 0, nullptr);
                list->SetGraphicsRootSignature(objects.rootSignature.Get());
                if (binding == Dx12ConstantBufferBinding::DESCRIPTOR_TABLE)
                {
                    ID3D12DescriptorHeap* heaps[] = {objects.constantHeap.Get()};
                    // The heap has to be set before the table, because the table's handle points
                    // into it.
                    list->SetDescriptorHeaps(1, heaps);
                    list->SetGraphicsRootDescriptorTable(0, gpuHeapStart(objects.constantHeap.Get()));
                }
                else
                    list->SetGraphicsRootConstantBufferView(0, objects.constants->GetGPUVirtualAddress());
                const D3D12_VIEWPORT viewport = {0, 0, 1, 1, 0, 1};
                // Direct3D 12 always applies the scissor test, and its default rectangle is empty,
                // so without this nothing would be drawn.
                const D3D12_RECT scissor = {0, 0, 1, 1};
                list->RSSetViewports(1, &viewport);
                list->RSSetScissorRects(1, &scissor);
                list->OMSetRenderTargets(1, &target, FALSE, nullptr);
                list->IASetPrimitiveTopology(D3D_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
                list->DrawInstanced(3, 1, 0, 0);

                D3D12_RESOURCE_BARRIER barrier = {};
                barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
                barrier.Transition.pResource = objects.target.Get();
                barrier.Transition.Subresource = D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES;
                barrier.Transition.StateBefore = D3D12_RESOURCE_STATE_RENDER_TARGET;
                barrier.Transition.StateAfter = D3D12_RESOURCE_STATE_COPY_SOURCE;
                // The copy reads the target as a source, so it must leave the render-target state
                // first; the barrier also makes the copy wait for the draw's output.
                list->ResourceBarrier(1, &barrier);
                D3D12_TEXTURE_COPY_LOCATION destination = {};
                destination.pResource = objects.readback.Get();
                destination.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
                // Row pitch must be a multiple of 256 even for a single pixel; only the first 4
                // bytes of the row hold data.
                destination.PlacedFootprint.Footprint = {DXGI_FORMAT_R8G8B8A8_UNORM, 1, 1, 1, D3D12_TEXTURE_DATA_PITCH_ALIGNMENT};
                D3D12_TEXTURE_COPY_LOCATION source = {};
                source.pResource = objects.target.Get();
                source.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
                list->CopyTextureRegion(&destination, 0, 0, 0, &source, nullptr);
            }

            // Closes and submits the list, then blocks until the GPU has run it. False when a step
            // fails or the wait passes 5 seconds, so the readback buffer is mapped only after the
            // copy is known to be complete.
            bool runAndWait(ID3D12Device* device, ID3D12CommandQueue* queue, ProbeObjects& objects)
            {
                if (FAILED(objects.list->Close()))
                    return false;
                ID3D12CommandList* lists[] = {objects.list.Get()};
                queue->ExecuteCommandLists(1, lists);
                // The fence starts at 0 and the signal is queued behind the list, so value 1 is
                // reached only once the draw and the copy are done.
                if (FAILED(device->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(objects.fence.GetAddressOf()))) ||
                    FAILED(queue->Signal(objects.fence.Get(), 1)))
                    return false;
                HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
                if (event == nullptr)
                    return false;
                const bool done = SUCCEEDED(objects.fence->SetEventOnCompletion(1, event)) && WaitForSingleObject(event, 5000) == WAIT_OBJECT_0;
                CloseHandle(event);
                return done;
            }

            // Allows a difference of one for rounding: an expected 128 accepts 127 to 129. The
            // sums are done in int, so 255 + 1 gives 256 and does not wrap to 0.
            bool closeTo(unsigned char value, unsigned char expected) { return value + 1 >= expected && value <= expected + 1; }
        }

        bool drawConstantBufferProbe(ID3D12Device* device, ID3D12CommandQueue* queue, Dx12ConstantBufferBinding binding,
                                     unsigned char pixel[4])
        {
            ProbeObjects objects;
            // The order carries the dependencies: the pipeline needs the root signature, and the
            // list needs both the allocator and the pipeline. The first failure stops the chain,
            // and the ComPtr members release what was already made.
            if (device == nullptr || queue == nullptr || !makeRootSignature(device, binding, objects) || !makePipeline(device, objects) ||
                !makeResources(device, objects) ||
                FAILED(device->CreateCommandAllocator(D3D12_COMMAND_LIST_TYPE_DIRECT, IID_PPV_ARGS(objects.allocator.GetAddressOf()))) ||
                FAILED(device->CreateCommandList(0, D3D12_COMMAND_LIST_TYPE_DIRECT, objects.allocator.Get(), objects.pipeline.Get(),
                                                 IID_PPV_ARGS(objects.list.GetAddressOf()))))
                return false;
            record(binding, objects);
            void* mapped = nullptr;
            // Tells the driver that the CPU reads just the 4 bytes of the pixel; the empty range
            // given to Unmap says that it wrote none.
            const D3D12_RANGE read = {0, 4};
            if (!runAndWait(device, queue, objects) || FAILED(objects.readback->Map(0, &read, &mapped)))
                return false;
            // The caller's array is touched only here, so it keeps its old contents whenever the
            // result is false.
            std::memcpy(pixel, mapped, 4);
            const D3D12_RANGE written = {0, 0};
            objects.readback->Unmap(0, &written);
            return true;
        }

        Dx12ConstantBufferBinding probeConstantBufferBinding(ID3D12Device* device, ID3D12CommandQueue* queue)
        {
            unsigned char pixel[4] = {};
            // A failed draw proves nothing about tables, so it ends in the default binding, not in
            // root views.
            if (!drawConstantBufferProbe(device, queue, Dx12ConstantBufferBinding::DESCRIPTOR_TABLE, pixel))
                return Dx12ConstantBufferBinding::DESCRIPTOR_TABLE;
            for (int channel = 0; channel < 4; ++channel)
                if (!closeTo(pixel[channel], expectedPixel[channel]))
                    return Dx12ConstantBufferBinding::ROOT_VIEW;
            return Dx12ConstantBufferBinding::DESCRIPTOR_TABLE;
        }
    }
}
