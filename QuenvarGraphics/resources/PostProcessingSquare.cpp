/*
 * Builds the full-screen quad as an ordinary mesh registered under the manager's post-processing
 * name. Vertices, indices, layout and counts are set first, and load comes last because it checks
 * and uploads what they describe.
 */
#include <QuenvarGraphics/resources/PostProcessingSquare.h>

#include <QuenvarGraphics/resources/MeshManager.h>

#include <cstring>

namespace qvGraphics
{
    namespace
    {
        constexpr uint32_t VERTEX_STRIDE = 24;
        // Each vertex is four position floats and two texture coordinates, 6 * 4 = 24 bytes. Here
        // texture coordinate (0, 0) sits at the top left corner (-1, 1); in the OpenGL set it sits
        // at the bottom left (-1, -1).
        constexpr float DIRECT3D_VERTICES[] = {-1, 1,  1, 1, 0, 0, 1,  1,  1, 1, 1, 0,
                                               1,  -1, 1, 1, 1, 1, -1, -1, 1, 1, 0, 1};
        constexpr float OPENGL_VERTICES[] = {-1, -1, 1, 1, 0, 0, 1,  -1, 1, 1, 1, 0,
                                             1,  1,  1, 1, 1, 1, -1, 1,  1, 1, 0, 1};
        // Two triangles sharing the edge between vertices 1 and 3. The 32-bit values match the
        // mesh's default index format, UINT32.
        constexpr uint32_t INDICES[] = {0, 3, 1, 3, 2, 1};

        template <class T, size_t N>
        qvMemory::Buffer bytesOf(const T (&values)[N])
        {
            return qvMemory::Buffer(reinterpret_cast<const unsigned char*>(values), sizeof(values));
        }

        MeshInputLayout squareLayout()
        {
            MeshInputLayout layout;
            MeshInputLayoutAttribute position;
            position._name = "POSITION";
            position._format = R32G32B32A32_FLOAT;
            position._offset = 0;
            layout.addAttribute(position);
            MeshInputLayoutAttribute texCoord;
            texCoord._name = "TEXCOORD";
            texCoord._format = R32G32_FLOAT;
            // Directly after the four position floats; 16 + 8 bytes end exactly at VERTEX_STRIDE.
            texCoord._offset = 16;
            layout.addAttribute(texCoord);
            return layout;
        }
    }

    Mesh* createPostProcessingSquare(RENDERING_API api)
    {
        Mesh* square = MeshManager::getInstanceRef().createOrRetrieve(MeshManager::POST_PROCESSING_MESH);
        if (square == nullptr)
            return nullptr;
        square->setHidden(true);
        square->addVertexBufferForward(api == GLES ? bytesOf(OPENGL_VERTICES) : bytesOf(DIRECT3D_VERTICES),
                                       VERTEX_STRIDE);
        square->setIndexBufferForward(bytesOf(INDICES));
        square->setInputLayout(squareLayout());
        square->setVertexCount(4);
        square->setIndexCount(6);
        square->load();
        return square;
    }
}
