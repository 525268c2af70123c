#include <QuenvarGraphics/dx11/Dx11Mesh.h>

#include <QuenvarGraphics/dx11/Dx11Log.h>
#include <QuenvarGraphics/resources/MappedVertexBufferUpload.h>

#include <cstring>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            void logMesh(const qvMemory::StringView& message) { logDx11(message, "Dx11Mesh"); }
        }

        Dx11Mesh::Dx11Mesh() : _indexBuffer(std::make_unique<Dx11Buffer>())
        {
            _indexBuffer->setUsage(USAGE_DEFAULT);
            _indexBuffer->setBindFlags(BIND_INDEX_BUFFER);
            _indexBuffer->setCpuAccessFlags(CPU_ACCESS_NONE);
            _indexBuffer->setMiscFlags(RESOURCE_MISC_NONE);
        }

        Dx11Mesh::~Dx11Mesh() { unload(); }

        void Dx11Mesh::unload()
        {
            _gpuVertexBuffers.clear();
            _apiVertexBuffers.clear();
            _strides.clear();
            _offsets.clear();
            _indexBuffer->unload();
            _loadState = UNLOADED;
        }

        bool Dx11Mesh::load()
        {
            unload();
            if (!Mesh::load())
                return false;
            const size_t count = getVertexBufferCount();
            _gpuVertexBuffers.reserve(count);
            _apiVertexBuffers.reserve(count);
            _strides.reserve(count);
            _offsets.reserve(count);
            if (getAutoComputeBounds())
                computeBounds(_inputLayout.getPositionAttributeName());
            _createVertexBuffers();
            if (!_createIndexBuffer())
            {
                unload();
                return false;
            }
            _loadState = LOADED;
            return true;
        }

        std::unique_ptr<Dx11Buffer> Dx11Mesh::_createVertexBuffer(unsigned int i, UINT stride, bool& created)
        {
            const qvMemory::BufferView<unsigned char> data = getVertexBuffer(i);
            std::unique_ptr<Dx11Buffer> buffer = _describeVertexBuffer(i, stride, data.getSize());
            // A large buffer is a default one, which takes its bytes in slices after its creation.
            buffer->setUsage(data.getSize() >= Dx11Buffer::SLICED_UPLOAD_MIN_BYTES ? USAGE_DEFAULT : USAGE_IMMUTABLE);
            buffer->setCpuData(data);
            created = _createGpuBuffer(*buffer);
            if (!created)
                logMesh(qvMemory::String(
                            "Failed to create Mesh Vertex Buffer. This might hold unexpected results for mesh '") +
                        getResourceName() + "'.");
            return buffer;
        }

        void Dx11Mesh::_createVertexBuffers()
        {
            for (unsigned int i = 0; i < getVertexBufferCount(); ++i)
            {
                const UINT stride = _getBufferStride(_vertexBuffers[i], i, _inputLayout);
                bool created = false;
                std::unique_ptr<Dx11Buffer> buffer = _createVertexBuffer(i, stride, created);
                // A refused buffer keeps its place as a null entry, so that the arrays stay aligned.
                _apiVertexBuffers.push_back(created ? buffer->getApiBuffer() : nullptr);
                _gpuVertexBuffers.push_back(std::move(buffer));
                _strides.push_back(stride);
                _offsets.push_back(0);
            }
        }

        std::unique_ptr<Dx11Buffer> Dx11Mesh::_describeVertexBuffer(unsigned int i, UINT stride, size_t bytes) const
        {
            auto buffer = std::make_unique<Dx11Buffer>();
            buffer->setResourceName(qvMemory::String(getResourceName()) + "_vBuf_" + decimal(i));
            buffer->setBindFlags(BIND_VERTEX_BUFFER);
            buffer->setMiscFlags(RESOURCE_MISC_NONE);
            buffer->setElementByteSize(stride);
            buffer->setElementCount(stride != 0 ? static_cast<unsigned int>(bytes / stride) : 0);
            return buffer;
        }

        bool Dx11Mesh::_uploadAddedVertexBuffer()
        {
            const unsigned int added = getVertexBufferCount() - 1;
            bool created = false;
            std::unique_ptr<Dx11Buffer> buffer =
                _createVertexBuffer(added, _getBufferStride(_vertexBuffers[added], added, _inputLayout), created);
            if (!created)
                return false;
            _addVertexBuffer(std::move(buffer));
            return true;
        }

        std::unique_ptr<AddedVertexBufferUpload> Dx11Mesh::_beginLoadedVertexBuffer(size_t bytes, uint32_t stride)
        {
            // Small buffers stay immutable ones, made whole from their bytes.
            if (bytes < Dx11Buffer::SLICED_UPLOAD_MIN_BYTES)
                return nullptr;
            // Dynamic, so that the device maps the buffer itself and the bytes are copied into it once: a default
            // buffer filled through a staging copy costs its copy on the device's thread after the generation,
            // as much as the upload it replaces (measured under Wine). The input assembler draws from it alike;
            // on a discrete adapter it lies in memory the processor writes into.
            std::unique_ptr<Dx11Buffer> store = _describeVertexBuffer(getVertexBufferCount(), stride, bytes);
            store->setUsage(USAGE_DYNAMIC);
            store->setCpuAccessFlags(CPU_ACCESS_WRITE);
            if (!_createGpuBuffer(*store))
                return nullptr;
            return MappedVertexBufferUpload<Dx11Buffer>::begin(*this, stride, std::move(store));
        }

        bool Dx11Mesh::_adoptAddedVertexBuffer(AddedVertexBufferUpload& upload)
        {
            std::unique_ptr<Dx11Buffer> buffer = MappedVertexBufferUpload<Dx11Buffer>::finishLastOf(upload, *this);
            if (buffer == nullptr)
                return _uploadAddedVertexBuffer();
            _addVertexBuffer(std::move(buffer));
            return true;
        }

        void Dx11Mesh::_addVertexBuffer(std::unique_ptr<Dx11Buffer> buffer)
        {
            _apiVertexBuffers.push_back(buffer->getApiBuffer());
            _gpuVertexBuffers.push_back(std::move(buffer));
            _offsets.push_back(0);
            // The new layout may read the buffers already there with other strides: their bytes stay, how the
            // input assembler steps through them follows the layout, as after a load.
            _strides.clear();
            for (unsigned int i = 0; i < getVertexBufferCount(); ++i)
                _strides.push_back(_getBufferStride(_vertexBuffers[i], i, _inputLayout));
        }

        bool Dx11Mesh::_createIndexBuffer()
        {
            _indexBuffer->setResourceName(qvMemory::String(getResourceName()) + "_iBuf");
            qvMemory::BufferView<unsigned char> data = getIndexBuffer();
            unsigned int elementSize = _indexFormat == UINT8 ? 1 : _indexFormat == UINT16 ? 2 : 4;
            if (_indexFormat == UINT8 && _indexCount != 0)
            {
                // The input assembler reads no 8-bit indices.
                _widenedIndices.resize(static_cast<size_t>(_indexCount) * 2);
                for (uint32_t i = 0; i < _indexCount; ++i)
                {
                    const uint16_t index = data.getData()[i];
                    std::memcpy(_widenedIndices.getData() + static_cast<size_t>(i) * 2, &index, 2);
                }
                data = qvMemory::BufferView<unsigned char>(_widenedIndices.getData(), _widenedIndices.getSize());
                elementSize = 2;
            }
            _indexBuffer->setElementByteSize(elementSize);
            _indexBuffer->setElementCount(_indexCount);
            _indexBuffer->setCpuData(data);
            _indexBuffer->unload();
            if (_indexCount == 0)
                return true;
            if (_createGpuBuffer(*_indexBuffer))
                return true;
            logMesh(qvMemory::String("Failed to create Mesh Index Buffer for mesh '") + getResourceName() +
                    "'. Aborting.");
            return false;
        }
    }
}
