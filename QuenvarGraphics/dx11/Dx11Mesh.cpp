#include <QuenvarGraphics/dx11/Dx11Mesh.h>

#include <QuenvarGraphics/dx11/Dx11Log.h>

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
            auto buffer = std::make_unique<Dx11Buffer>();
            const qvMemory::BufferView<unsigned char> data = getVertexBuffer(i);
            buffer->setResourceName(qvMemory::String(getResourceName()) + "_vBuf_" + decimal(i));
            // A large buffer is a default one, which takes its bytes in slices after its creation.
            buffer->setUsage(data.getSize() >= Dx11Buffer::SLICED_UPLOAD_MIN_BYTES ? USAGE_DEFAULT : USAGE_IMMUTABLE);
            buffer->setBindFlags(BIND_VERTEX_BUFFER);
            buffer->setMiscFlags(RESOURCE_MISC_NONE);
            buffer->setElementByteSize(stride);
            buffer->setElementCount(stride != 0 ? static_cast<unsigned int>(data.getSize() / stride) : 0);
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

        bool Dx11Mesh::_uploadAddedVertexBuffer()
        {
            const unsigned int added = getVertexBufferCount() - 1;
            bool created = false;
            std::unique_ptr<Dx11Buffer> buffer =
                _createVertexBuffer(added, _getBufferStride(_vertexBuffers[added], added, _inputLayout), created);
            if (!created)
                return false;
            _apiVertexBuffers.push_back(buffer->getApiBuffer());
            _gpuVertexBuffers.push_back(std::move(buffer));
            _offsets.push_back(0);
            // The new layout may read the buffers already there with other strides: their bytes stay, how the
            // input assembler steps through them follows the layout, as after a load.
            _strides.clear();
            for (unsigned int i = 0; i < getVertexBufferCount(); ++i)
                _strides.push_back(_getBufferStride(_vertexBuffers[i], i, _inputLayout));
            return true;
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
