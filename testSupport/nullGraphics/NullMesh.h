#pragma once

#include <QuenvarGraphics/resources/Mesh.h>

#include <testSupport/nullGraphics/NullResources.h>

#include <initializer_list>
#include <vector>

namespace qvTestSupport
{
    // A mesh whose GPU side is a byte array per vertex buffer and one for the indices, loaded as the back-end
    // contract says: the base load first, then one buffer per entry with its stride, the bounds when they are
    // computed automatically, and the indices drawn.
    class NullMesh : public NullLoadable<qvGraphics::Mesh>
    {
    public:
        struct GpuVertexBuffer
        {
            std::vector<unsigned char> bytes;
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
        std::vector<unsigned char> gpuIndices;

    protected:
        bool backEndLoad() override
        {
            if (!qvGraphics::Mesh::load())
                return false;
            gpuVertexBuffers.clear();
            for (unsigned int i = 0; i < getVertexBufferCount(); ++i)
            {
                const qvMemory::BufferView<unsigned char> data = getVertexBuffer(i);
                gpuVertexBuffers.push_back({std::vector<unsigned char>(data.getData(), data.getData() + data.getSize()),
                                            getVertexBufferStride(i)});
            }
            if (getAutoComputeBounds())
                computeBounds(getInputLayout().getPositionAttributeName());
            const qvMemory::BufferView<unsigned char> indices = getIndexBuffer();
            const size_t indexBytes = size_t(getIndexCount()) * (getIndexFormat() == qvGraphics::UINT8    ? 1
                                                                 : getIndexFormat() == qvGraphics::UINT16 ? 2
                                                                                                          : 4);
            gpuIndices.assign(indices.getData(), indices.getData() + indexBytes);
            return true;
        }
    };
}
