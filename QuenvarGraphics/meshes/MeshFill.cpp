/*
 * Hands a decoded mesh to a renderer mesh. The old vertex buffers go first, then the decoded
 * vertex and index bytes are passed on in the way the transfer mode picks, then the layout, index
 * format and counts that describe them are set. The optional load comes last, once bytes and
 * description are both in place.
 */
#include <QuenvarGraphics/meshes/MeshUtils.h>

#include <QuenvarGraphics/meshes/DecodedData.h>
#include <QuenvarGraphics/resources/Mesh.h>

namespace qvGraphics
{
    namespace
    {
        enum TRANSFER_MODE : uint32_t
        {
            TRANSFER_COPY = 0,
            TRANSFER_MOVE = 1
        };

        qvMemory::BufferView<unsigned char> viewOfBuffer(const qvMemory::Buffer& buffer)
        {
            return qvMemory::BufferView<unsigned char>(buffer.getData(), buffer.getSize());
        }
    }

    void MeshUtils::fillMeshFromDecodedData(DecodedMeshData& decoded, Mesh* mesh, const MeshFillOptions& options)
    {
        if (mesh == nullptr)
            return;
        // Taking slot 0 until the count reaches zero leaves no old buffer among the decoded ones.
        while (mesh->getVertexBufferCount() != 0)
            mesh->removeVertexBuffer(0);
        for (qvMemory::Buffer& buffer : decoded._vertexBuffers)
        {
            // The borrowing branch passes a view that owns nothing, so the decoded data must then
            // outlive the mesh's use of it.
            if (options._transferMode == TRANSFER_COPY)
                mesh->addVertexBufferCopy(viewOfBuffer(buffer), 0);
            else if (options._transferMode == TRANSFER_MOVE)
                mesh->addVertexBufferForward(std::move(buffer), 0);
            else
                mesh->addVertexBuffer(viewOfBuffer(buffer), 0);
        }
        if (options._transferMode == TRANSFER_COPY)
            mesh->setIndexBufferCopy(viewOfBuffer(decoded._indexBuffer));
        else if (options._transferMode == TRANSFER_MOVE)
            mesh->setIndexBufferForward(std::move(decoded._indexBuffer));
        else
            mesh->setIndexBuffer(viewOfBuffer(decoded._indexBuffer));
        mesh->setInputLayout(decoded._inputLayout);
        mesh->setIndexFormat(decoded._indexFormat);
        mesh->setVertexCount(decoded._vertexCount);
        mesh->setIndexCount(decoded._indexCount);
        if (options._loadAfterFill)
            mesh->load();
    }
}
