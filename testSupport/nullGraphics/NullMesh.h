#pragma once

#include <QuenvarGraphics/resources/Mesh.h>

#include <testSupport/nullGraphics/NullResources.h>

#include <QuenvarMemory/Buffer.h>

#include <initializer_list>
#include <vector>

namespace qvTestSupport
{
    // A mesh whose GPU side is a byte array per vertex buffer and one for the indices, loaded as the back-end
    // contract says: the base load first, then one buffer per entry with its stride, the bounds when they are
    // computed automatically, and the indices drawn. The arrays are the memory library's blocks, which ask
    // for huge pages when large: a model of millions of vertices faulted in page by page made the stand-in
    // upload cost more than the work around it.
    class NullMesh : public NullLoadable<qvGraphics::Mesh>
    {
    public:
        struct GpuVertexBuffer
        {
            qvMemory::Buffer bytes;
            uint32_t stride = 0;
        };

        void unload() override
        {
            NullLoadable<qvGraphics::Mesh>::unload();
            gpuVertexBuffers.clear();
            gpuIndices.clear();
        }

        // The layout a mesh file would have given, one attribute per name, and three vertices of zeros to
        // read through it, so that the mesh loads.
        void setAttributes(std::initializer_list<const char*> names)
        {
            qvGraphics::MeshInputLayout layout;
            for (const char* name : names)
            {
                qvGraphics::MeshInputLayoutAttribute attribute;
                attribute._name = name;
                layout.addAttribute(attribute);
            }
            setInputLayout(layout);
            while (getVertexBufferCount() != 0)
                removeVertexBuffer(0);
            if (layout.getComputedBufferStride(0) != 0)
                addVertexBufferForward(qvMemory::Buffer(3 * layout.getComputedBufferStride(0)), 0);
            setVertexCount(3);
        }

        std::vector<GpuVertexBuffer> gpuVertexBuffers;
        qvMemory::Buffer gpuIndices;

        // The upload of a buffer added to the loaded mesh fails.
        bool failAddedUpload = false;

    protected:
        bool _uploadAddedVertexBuffer() override
        {
            if (failAddedUpload)
                return false;
            copyToGpu(getVertexBufferCount() - 1);
            NullGraphicsJournal::instance().record("upload added vertex buffer " + textOf(getResourceName()));
            return true;
        }

        bool backEndLoad() override
        {
            if (!qvGraphics::Mesh::load())
                return false;
            gpuVertexBuffers.clear();
            gpuVertexBuffers.reserve(getVertexBufferCount());
            for (unsigned int i = 0; i < getVertexBufferCount(); ++i)
                copyToGpu(i);
            if (getAutoComputeBounds())
                computeBounds(getInputLayout().getPositionAttributeName());
            const qvMemory::BufferView<unsigned char> indices = getIndexBuffer();
            const size_t indexBytes = size_t(getIndexCount()) * (getIndexFormat() == qvGraphics::UINT8    ? 1
                                                                 : getIndexFormat() == qvGraphics::UINT16 ? 2
                                                                                                          : 4);
            gpuIndices = qvMemory::Buffer(indices.getData(), indexBytes);
            return true;
        }

    private:
        void copyToGpu(unsigned int index)
        {
            const qvMemory::BufferView<unsigned char> data = getVertexBuffer(index);
            gpuVertexBuffers.push_back({qvMemory::Buffer(data.getData(), data.getSize()), getVertexBufferStride(index)});
        }
    };
}
