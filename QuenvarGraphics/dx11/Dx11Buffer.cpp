/*
 * Turns settings gathered through setters into a Direct3D 11 buffer with its views, and moves data
 * in and out of it. load completes the description, has it checked, creates the buffer and fills
 * it from the CPU data. map and unmap come in pairs and pass through a temporary staging buffer
 * when the buffer's own usage cannot serve the request. Changing a use switch on a loaded buffer
 * releases it and loads it again. Loading, unloading and destruction share _release, so an ongoing
 * map ends before the buffer goes.
 */
#include <QuenvarGraphics/dx11/Dx11Buffer.h>

#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            void logBuffer(const qvMemory::StringView& message, const char* source = "Dx11Buffer")
            {
                logDx11(message, source);
            }

            // Adds 3 and clears the two low bits: 5 becomes 8, and 8 stays 8. A value within 3 of
            // the 32-bit limit would wrap to 0, which _completeDescription rules out for the byte
            // width before calling this.
            UINT roundUpTo4(UINT value) { return (value + 3u) & ~3u; }
        }

        Dx11Buffer::~Dx11Buffer() { _release(); }

        // other must be a Dx11Buffer, since the cast is unchecked. The description is taken over
        // here, but not the API buffer or its views, so the receiver has to be loaded itself.
        void Dx11Buffer::copyParams(const Buffer& other)
        {
            Buffer::copyParams(other);
            _description = static_cast<const Dx11Buffer&>(other)._description;
        }

        void Dx11Buffer::_release()
        {
            // The map ends first because unmap still needs _buffer, both for the Unmap call and
            // for copying a staging buffer back. During destruction the virtual call resolves to
            // this class's own unmap.
            if (_map.isOngoing())
                unmap(UnmapRequestDescriptor());
            _views.releaseAll();
            _buffer.Reset();
            _loadState = UNLOADED;
        }

        void Dx11Buffer::unload() { _release(); }

        // Derives the size, stride and flags from the settings and the three use switches, and can
        // run again at each load. Bind flags are only added here; _switchUsage takes one out when
        // its use ends.
        bool Dx11Buffer::_completeDescription()
        {
            // Cleared first so that the flag of an earlier load does not outlast the use that
            // asked for it. One set through setMiscFlags is dropped as well, unless a use sets it
            // again below.
            _description.MiscFlags &= ~D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
            if (_shaderUse)
            {
                _description.MiscFlags |= D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
                _description.BindFlags |= D3D11_BIND_SHADER_RESOURCE;
            }
            if (_computeUse)
            {
                _description.MiscFlags |= D3D11_RESOURCE_MISC_BUFFER_STRUCTURED;
                _description.BindFlags |= D3D11_BIND_UNORDERED_ACCESS;
            }
            if (_outputStreamUse)
                _description.BindFlags |= D3D11_BIND_STREAM_OUTPUT;

            // In 64 bits: a count and an element size whose product passes 32 bits must not wrap to a small buffer.
            const unsigned long long byteWidth = static_cast<unsigned long long>(_elementCount) * _elementByteSize;
            // The margin of 3 leaves room for roundUpTo4 below. For example, 65536 elements of
            // 65536 bytes need 4294967296 bytes, which 32 bits would turn into 0, so they are
            // refused here.
            if (byteWidth > std::numeric_limits<UINT>::max() - 3u)
            {
                logBuffer(qvMemory::String("Buffer '") + getResourceName() + "' would be " + decimal(byteWidth) +
                          " bytes large, more than a buffer can hold. Aborting.");
                return false;
            }
            const bool structured = (_description.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_STRUCTURED) != 0;
            if (structured && _elementByteSize % 4 != 0)
            {
                // Rounding the stride up would make shaders read the elements at the wrong places.
                logBuffer(qvMemory::String("Buffer '") + getResourceName() +
                          "' is structured with an element byte size of " + decimal(_elementByteSize) +
                          ", which is not a multiple of 4. Aborting.");
                return false;
            }
            // Zeros become 1 because Direct3D refuses a buffer of zero bytes and _createViews
            // divides by the stride.
            _description.StructureByteStride = _elementByteSize != 0 ? _elementByteSize : 1;
            _description.ByteWidth = byteWidth != 0 ? static_cast<UINT>(byteWidth) : 1;
            if (structured)
            {
                // The stride is already a multiple of 4 here, except for the 1 that stands for an
                // element size of 0. In that case size and stride both become 4, which makes one
                // element.
                _description.ByteWidth = roundUpTo4(_description.ByteWidth);
                _description.StructureByteStride = roundUpTo4(_description.StructureByteStride);
            }
            return true;
        }

        bool Dx11Buffer::load()
        {
            // The old buffer goes before any check, so a load that fails does not bring it back
            // and leaves the state at UNLOADED.
            _release();
            if (!_completeDescription())
                return false;
            // Runs after _completeDescription so that the checker sees the bind flags the uses
            // have added.
            if (!ResourceSettingsChecker::checkCreationSettings(getUsage(), getBindFlags(), getCpuAccessFlags(),
                                                                hasCpuData() ? _cpuData : nullptr, getResourceName()))
                return false;

            // Initial data covers the whole buffer: data shorter than the byte width is copied and padded with
            // zeros instead of being read past its end.
            D3D11_SUBRESOURCE_DATA initialData = {};
            // Declared outside the block below because initialData may point into it until
            // CreateBuffer has returned.
            std::vector<unsigned char> padded;
            if (hasCpuData())
            {
                const qvMemory::BufferView<unsigned char> data = _getCpuData();
                initialData.pSysMem = data.getData();
                // Longer data needs no copy, as creation reads only ByteWidth bytes. With 12 bytes
                // of data for a buffer of 16, the last 4 become zeros.
                if (data.getSize() < _description.ByteWidth)
                {
                    padded.assign(_description.ByteWidth, 0);
                    if (data.getSize() != 0)
                        std::memcpy(padded.data(), data.getData(), data.getSize());
                    initialData.pSysMem = padded.data();
                }
            }
            // Padded data goes in whole with the creation call. A sliced buffer is created without
            // initial data, so its content is undefined until _uploadInSlices has run.
            const bool sliced = hasCpuData() && padded.empty() && _takesSlicedUpload();
            const HRESULT result = currentDevice()->CreateBuffer(
                &_description, hasCpuData() && !sliced ? &initialData : nullptr, _buffer.GetAddressOf());
            if (FAILED(result))
            {
                _buffer.Reset();
                logBuffer("", "-");
                logBuffer("Buffer creation failure !");
                if (result == E_INVALIDARG)
                {
                    logBuffer("Invalid Arg error risen from :");
                    logBuffer(qvMemory::String("Buffer size : ") + decimal(_description.ByteWidth));
                    logBuffer(qvMemory::String("Buffer stride : ") + decimal(_description.StructureByteStride));
                    logBuffer(qvMemory::String("Buffer usage : ") + decimal(_description.Usage));
                    logBuffer(qvMemory::String("Buffer CPU Access Flags : ") + decimal(_description.CPUAccessFlags));
                    logBuffer(qvMemory::String("Buffer Bind Flags : ") + decimal(_description.BindFlags));
                    logBuffer(qvMemory::String("Buffer Misc Flags : ") + decimal(_description.MiscFlags));
                }
                logBuffer("", "-");
                return false;
            }
            if (sliced)
                _uploadInSlices(static_cast<const unsigned char*>(initialData.pSysMem));
            // LOADED is set only after this step, so a view that cannot be created leaves the
            // state at UNLOADED.
            if ((_shaderUse || _computeUse) && !_createViews())
                return false;
            _loadState = LOADED;
            return true;
        }

        // DEFAULT usage is required because UpdateSubresource cannot write dynamic or immutable
        // buffers, and an immutable one needs its data at creation. The mask test refuses any bind
        // flag besides vertex and index: a vertex buffer that shaders also read keeps its shader
        // bit after the mask. A buffer without bind flags passes too.
        bool Dx11Buffer::_takesSlicedUpload() const
        {
            const UINT drawn = D3D11_BIND_VERTEX_BUFFER | D3D11_BIND_INDEX_BUFFER;
            return _description.Usage == D3D11_USAGE_DEFAULT && _description.ByteWidth >= SLICED_UPLOAD_MIN_BYTES &&
                   (_description.BindFlags & ~drawn) == 0;
        }

        void Dx11Buffer::_uploadInSlices(const unsigned char* data)
        {
            // Measured under Wine: its command stream queues a slice while its own thread uploads the ones
            // before, where a whole buffer's initial data waits for that thread to take all of it.
            ID3D11DeviceContext* context = currentContext();
            // A buffer of 1,100,000 bytes goes in four slices of 262,144 bytes and a last one of
            // 51,424, cut short by the min.
            for (UINT start = 0; start < _description.ByteWidth; start += SLICED_UPLOAD_SLICE_BYTES)
            {
                const UINT end = std::min(_description.ByteWidth, start + SLICED_UPLOAD_SLICE_BYTES);
                // For a buffer, left and right count bytes, and bottom and back must be 1: a box
                // with no height or depth is empty and copies nothing.
                const D3D11_BOX box = {start, 0, 0, end, 1, 1};
                context->UpdateSubresource(_buffer.Get(), 0, &box, data + start, 0, 0);
            }
        }

        bool Dx11Buffer::_createViews()
        {
            // With 1024 bytes and a stride of 16, the views cover 64 elements.
            const UINT elements = _description.ByteWidth / _description.StructureByteStride;
            // The bind flag decides, not the use switch: a shader-resource flag set through
            // setBindFlags also gets its view once compute use alone brings load here.
            if ((_description.BindFlags & D3D11_BIND_SHADER_RESOURCE) != 0)
            {
                Dx11ShaderResourceView* view = _views.addShaderResourceView();
                // Views of a structured buffer take no format of their own, as the element size
                // comes from the buffer's stride.
                view->_description.Format = DXGI_FORMAT_UNKNOWN;
                view->_description.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
                view->setElementOffset(0);
                view->setElementWidth(elements);
                view->_description.BufferEx.Flags = 0;
                view->_resource = _buffer.Get();
                if (!view->create())
                {
                    logBuffer("ShaderResourceView creation failed...");
                    return false;
                }
            }
            if ((_description.BindFlags & D3D11_BIND_UNORDERED_ACCESS) != 0)
            {
                Dx11UnorderedAccessView* view = _views.addUnorderedAccessView();
                view->_description.Format = DXGI_FORMAT_UNKNOWN;
                view->_description.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
                view->setFirstElement(0);
                view->setElementNumber(elements);
                view->_description.Buffer.Flags = 0;
                view->_resource = _buffer.Get();
                if (!view->create())
                {
                    logBuffer("UnorderedAccessView creation failed...");
                    return false;
                }
            }
            return true;
        }

        // Gives a default MapResult on every refusal or failure. _map remembers whether this
        // buffer or a staging copy was mapped, and unmap relies on it.
        MapResult Dx11Buffer::map(const MapRequestDescriptor& request)
        {
            const qvMemory::StringView name = getResourceName();
            if (!_map.canStart(_loadState == UNLOADED, name, "buffer", "Dx11Buffer"))
                return MapResult();
            if (!ResourceSettingsChecker::checkMapRequest(request, getUsage(), false, name))
                return MapResult();
            const unsigned int subresource = request._arrayIndex;
            std::unique_ptr<Dx11Buffer> copy;
            if (ResourceSettingsChecker::needsStagingCopyForMap(request, getUsage(), getCpuAccessFlags(), name))
            {
                copy = std::make_unique<Dx11Buffer>();
                copy->setResourceName(qvMemory::String(name) + "_MAP_STAGING");
                copy->copyParams(*this);
                // A staging resource cannot be bound to the pipeline, so the bind flags copied
                // from this buffer go. The three uses are switched off before load as well, or
                // _completeDescription would put their flags back.
                copy->setUsage(USAGE_STAGING);
                copy->setBindFlags(BIND_NONE);
                copy->setCpuAccessFlags(CPU_ACCESS_READ_WRITE);
                copy->prepareForComputeResourceUsage(false);
                copy->prepareForOutputStreamUsage(false);
                copy->prepareForShaderResourceUsage(false);
                if (!copy->load())
                {
                    logBuffer(qvMemory::String("Could not map directly buffer '") + name +
                              "', but failed staging buffer creation for map access. Aborting.");
                    return MapResult();
                }
                // Other requests skip this copy, so the staging buffer lacks the current GPU
                // content, yet unmap copies all of it back. A caller that wants to keep part of
                // the content has to ask for MAP_READ_WRITE.
                if (request._type == MAP_READ || request._type == MAP_READ_WRITE)
                    currentContext()->CopySubresourceRegion(copy->_buffer.Get(), subresource, 0, 0, 0, _buffer.Get(), subresource, nullptr);
            }
            // The state begins before the Map call, which takes its target from _map.mapped. A
            // failed Map therefore has to clear it again.
            _map.begin(this, std::move(copy), request._type, subresource);

            D3D11_MAPPED_SUBRESOURCE mapped = {};
            if (FAILED(currentContext()->Map(_map.mapped->_buffer.Get(), subresource, static_cast<D3D11_MAP>(request._type), 0, &mapped)))
            {
                logBuffer(qvMemory::String("Failed map operation on resource '") + name +
                          "'. Check that resource has right accesses (STAGING, CPU_READ or CPU_WRITE)");
                _map.clear();
                return MapResult();
            }
            return mapResultOf(mapped, UNKNOWN_FORMAT);
        }

        void Dx11Buffer::unmap(const UnmapRequestDescriptor&)
        {
            if (!_map.isOngoing())
                return;
            ID3D11DeviceContext* context = currentContext();
            context->Unmap(_map.mapped->_buffer.Get(), _map.subresource);
            // The copy back follows Unmap because a mapped resource cannot take part in a copy. A
            // read-only map changed nothing and skips it. Clearing comes last, since this copy
            // still reads from the mapped buffer.
            if (_map.isThroughStaging() && _map.type != MAP_READ)
                context->CopySubresourceRegion(_buffer.Get(), _map.subresource, 0, 0, 0, _map.mapped->_buffer.Get(), _map.subresource, nullptr);
            _map.clear();
        }

        unsigned char* Dx11Buffer::mapStore()
        {
            // On a dynamic buffer, discarding hands out memory with undefined content while draws
            // already queued keep the old one, so no earlier bytes can be relied on.
            return map(MapRequestDescriptor(MAP_WRITE_DISCARD, 0))._data;
        }

        bool Dx11Buffer::unmapStore()
        {
            if (!_map.isOngoing())
                return false;
            unmap(UnmapRequestDescriptor());
            return true;
        }

        void Dx11Buffer::copyFrom(Buffer* source, const ResourceGpuCopyDescriptor& request)
        {
            // source must be a non-null Dx11Buffer, as the cast is unchecked.
            ID3D11Buffer* from = static_cast<Dx11Buffer*>(source)->_buffer.Get();
            if (!request._partialCopy)
            {
                // CopyResource requires both buffers to have the same size.
                currentContext()->CopyResource(_buffer.Get(), from);
                return;
            }
            const D3D11_BOX box = {request._srcLeft, request._srcTop, request._srcFront, request._srcRight, request._srcBottom, request._srcBack};
            // The OR is 0 only when all six bounds are 0, which is taken as no box given. A null
            // box copies the whole source, where an all-zero box would copy nothing. To copy bytes
            // 16 to 48, a request gives left 16, right 48, bottom 1 and back 1.
            const bool whole = (box.left | box.top | box.front | box.right | box.bottom | box.back) == 0;
            currentContext()->CopySubresourceRegion(_buffer.Get(), request._dstSubresource, request._dstX, request._dstY, request._dstZ, from,
                                                    request._srcSubresource, whole ? nullptr : &box);
        }

        // use refers to the member switch itself and is set before the reload, because load reads
        // it. Switching on adds no bind flag here, as _completeDescription does that at the next
        // load; switching off removes the flag even if setBindFlags had set it.
        void Dx11Buffer::_switchUsage(bool& use, bool value, UINT bindFlag, const char* reloadMessage)
        {
            if (use == value)
                return;
            use = value;
            if (!value)
                _description.BindFlags &= ~bindFlag;
            if (_loadState == UNLOADED || _loadState == LOADING)
                return;
            logBuffer(reloadMessage);
            // The reload creates a new ID3D11Buffer, so a pointer taken from getApiBuffer earlier
            // no longer refers to this buffer's storage.
            _release();
            load();
        }

        void Dx11Buffer::prepareForShaderResourceUsage(bool value)
        {
            _switchUsage(_shaderUse, value, D3D11_BIND_SHADER_RESOURCE,
                         "Shader resource usage preparation : Buffer is loaded and is not well set. Reloading it, data may be lost.");
        }

        void Dx11Buffer::prepareForComputeResourceUsage(bool value)
        {
            _switchUsage(_computeUse, value, D3D11_BIND_UNORDERED_ACCESS,
                         "Compute resource usage preparation : Buffer is loaded and is not well set. Reloading it, data may be lost.");
        }

        void Dx11Buffer::prepareForOutputStreamUsage(bool value)
        {
            _switchUsage(_outputStreamUse, value, D3D11_BIND_STREAM_OUTPUT,
                         "Stream Output resource usage preparation : Buffer is loaded and is not well set. Reloading it, data may be lost.");
        }
    }
}
