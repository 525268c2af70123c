// The attributes the editor generates for a loaded mesh, on each real back-end under Wine: the request's
// phases run as the graphics thread and the worker run them, and the new buffer read back from the device.
// The store the graphics thread begins while the worker generates is the one the mesh keeps: on OpenGL a
// default-use object (one made after the generation is immutable), on Direct3D 11 a dynamic buffer (one made
// after is a default buffer).

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/core/WorkerPool.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/meshes/MeshAttributeMessages.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshKind.h>

#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesMesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>
#include <testSupport/GraphicsLogCapture.h>
#include <testSupport/GraphicsStart.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
    // A grid large enough that Direct3D 11 takes its generated buffer (24 bytes a vertex) in a store of its own.
    constexpr unsigned int GRID_SIDE = 230;

    // Runs each test once for every back-end given as its parameter. The source data lives in the
    // fixture, so it outlasts the upload and can be compared with what the device returns.
    class MeshAttributeUploadWineTest : public ::testing::TestWithParam<qvGraphics::RENDERING_API>
    {
    protected:
        void SetUp() override
        {
            // The parameter picks the back-end. The wake-up is then set to do nothing, because no
            // UI loop runs here and the test takes the messages out by hand.
            ASSERT_TRUE(qvTestSupport::startGraphics(GetParam(), qvWinUi::winApi::createWinApiWindowingSystem, log));
            qvEditor::MessageOrchestrator::getInstance()->setUiWakeUp([] {});
        }

        void TearDown() override
        {
            // The worker's jobs are finished before anything is killed, since a job still running
            // could use a tracker or a mesh that is already gone. The graphics system goes last,
            // after the editor's singletons.
            qvEditor::WorkerPool::getInstance()->getThreadPool().flush();
            qvEditor::WorkerPool::kill();
            qvEditor::MeshUiDataTracker::kill();
            qvEditor::MeshEngineDataTracker::kill();
            qvEditor::MessageOrchestrator::kill();
            qvEditor::EditorLogger::kill();
            qvGraphics::MainSystem::kill();
        }

        // Positions in buffer 0 and texture coordinates in buffer 1 of a GRID_SIDE square of vertices.
        qvGraphics::Mesh* loadedGrid()
        {
            for (unsigned int y = 0; y < GRID_SIDE; ++y)
                for (unsigned int x = 0; x < GRID_SIDE; ++x)
                {
                    // Heights repeat in steps of 0.1 between 0 and 0.4, so the field is uneven but
                    // nearly flat: x = 1, y = 0 gives 7 % 5 = 2 and a height of 0.2, and x = 1, y
                    // = 1 gives 10 % 5 = 0.
                    positions.insert(positions.end(), {float(x), float(y), float((x * 7 + y * 3) % 5) * 0.1f});
                    uvs.insert(uvs.end(), {float(x) / GRID_SIDE, float(y) / GRID_SIDE});
                }
            for (unsigned int y = 0; y + 1 < GRID_SIDE; ++y)
                for (unsigned int x = 0; x + 1 < GRID_SIDE; ++x)
                {
                    // Two triangles for each cell, sharing the diagonal from its corner. Cell 0
                    // gives 0, 1, 231 and 0, 231, 230. The loops stop one short of the side
                    // because the last row and column start no cell.
                    const uint32_t corner = y * GRID_SIDE + x;
                    indices.insert(indices.end(), {corner, corner + 1, corner + GRID_SIDE + 1, corner,
                                                   corner + GRID_SIDE + 1, corner + GRID_SIDE});
                }
            // The request finds the mesh by this name, so it must match the one in
            // generateNormalsAndTangents.
            qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->createOrRetrieve("grid");
            // The views point into the fixture's vectors, which are complete by now; a later
            // insertion could move their storage and leave the views dangling. The strides are
            // three floats for a position and two for a texture coordinate.
            mesh->addVertexBuffer(bytes(positions), 12);
            mesh->addVertexBuffer(bytes(uvs), 8);
            mesh->setIndexBuffer(bytes(indices));
            qvGraphics::MeshInputLayout layout;
            layout.addAttribute(attribute("POSITION", qvGraphics::R32G32B32_FLOAT, 0));
            layout.addAttribute(attribute("TEXCOORD", qvGraphics::R32G32_FLOAT, 1));
            layout.setPositionAttributeName("POSITION");
            mesh->setInputLayout(layout);
            mesh->setVertexCount(GRID_SIDE * GRID_SIDE);
            // 229 * 229 cells of 6 indices make 314646. The format set next has to match the
            // element type of the vector.
            mesh->setIndexCount(uint32_t(indices.size()));
            mesh->setIndexFormat(qvGraphics::UINT32);
            // A failed load comes back as null, which the test asserts on before it uses the mesh.
            return mesh->load() ? mesh : nullptr;
        }

        // As the attribute window posts it; the two threads' turns follow one another until the result is in.
        static void generateNormalsAndTangents(qvGraphics::Mesh& mesh)
        {
            // The settings take copies of the two attributes. Both names must be in the layout, as
            // the results are dereferenced without a check.
            qvGraphics::AttributeGenerationInfo settings;
            settings._positionAttribute = *mesh.getInputLayout().getAttribute("POSITION");
            settings._texCoordAttribute = *mesh.getInputLayout().getAttribute("TEXCOORD");
            qvEditor::MessageOrchestrator* orchestrator = qvEditor::MessageOrchestrator::getInstance();
            orchestrator->postToEngine(
                new qvEditor::GenerateAttributeMeshMessage(settings, "grid", "NORMAL", "", "TANGENT"));
            // Each turn runs the graphics thread's messages, then the worker's jobs, then the UI's
            // messages, so a phase posted late in one turn is taken up in the next. The count is
            // fixed: a request that needed more turns would show as a missing third buffer.
            for (int turn = 0; turn < 4; ++turn)
            {
                orchestrator->executeEngineMessages();
                qvEditor::WorkerPool::getInstance()->getThreadPool().flush();
                orchestrator->executeUiMessages();
            }
        }

        // The added buffer's usage and bytes as the device holds them.
        static qvGraphics::BUFFER_USAGE deviceCopy(qvGraphics::Mesh& mesh, unsigned int index,
                                                   std::vector<unsigned char>& read)
        {
            const size_t size = mesh.getVertexBuffer(index).getSize();
            // The filler makes a failed read visible: bytes that the device never wrote stay 0xEE
            // and differ from the expected ones.
            read.assign(size, 0xEE);
            if (GetParam() == qvGraphics::GLES)
            {
                qvGraphics::gles::GlesBuffer* object =
                    static_cast<qvGraphics::gles::GlesMesh&>(mesh).getVertexBufferObject(index);
                // Staging is neither of the usages the test expects, so a missing device object
                // fails the usage check instead of being dereferenced.
                if (object == nullptr)
                    return qvGraphics::USAGE_STAGING;
                qvGraphics::gles::GlFunctions& gl = qvGraphics::gles::gl();
                gl.glBindBuffer(qvGraphics::gles::GL_ARRAY_BUFFER, object->getGlName());
                gl.glGetBufferSubData(qvGraphics::gles::GL_ARRAY_BUFFER, 0, qvGraphics::gles::GLsizeiptr(size),
                                      read.data());
                // Leaves the binding point empty, so later OpenGL calls don't act on this buffer
                // by accident.
                gl.glBindBuffer(qvGraphics::gles::GL_ARRAY_BUFFER, 0);
                return object->getUsage();
            }
            qvGraphics::dx11::Dx11Buffer* buffer =
                static_cast<qvGraphics::dx11::Dx11Mesh&>(mesh).getGpuVertexBuffer(index);
            if (buffer == nullptr)
                return qvGraphics::USAGE_STAGING;
            const qvGraphics::MapResult mapped = buffer->map(qvGraphics::MapRequestDescriptor(qvGraphics::MAP_READ, 0));
            // Without a mapped pointer the filler stays in place and the byte comparison fails.
            if (mapped._data != nullptr)
                std::memcpy(read.data(), mapped._data, size);
            buffer->unmap(qvGraphics::UnmapRequestDescriptor());
            return buffer->getUsage();
        }

        // A view of the vector's storage, not a copy: it holds only until the vector grows or
        // dies. The size is in bytes, so the 158700 floats of the positions make 634800.
        template <class T>
        static qvMemory::BufferView<unsigned char> bytes(std::vector<T>& values)
        {
            return qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(values.data()),
                                                       values.size() * sizeof(T));
        }

        static qvGraphics::MeshInputLayoutAttribute attribute(const char* name, qvGraphics::FORMAT format,
                                                              uint32_t buffer)
        {
            qvGraphics::MeshInputLayoutAttribute made;
            made._name = name;
            made._format = format;
            made._bufferIndex = buffer;
            // Each attribute has a buffer to itself, so it starts at byte 0.
            made._offset = 0;
            made._granularity = qvGraphics::PER_VERTEX;
            return made;
        }

        qvTestSupport::GraphicsLogCapture log;
        std::vector<float> positions;
        std::vector<float> uvs;
        std::vector<uint32_t> indices;
    };

    TEST_P(MeshAttributeUploadWineTest, TheGeneratedBufferReachesTheDeviceInTheStoreBegunWhileTheWorkerGenerated)
    {
        qvGraphics::Mesh* mesh = loadedGrid();
        ASSERT_NE(mesh, nullptr);
        generateNormalsAndTangents(*mesh);

        // The two loaded buffers and the generated one, which is therefore index 2 below.
        ASSERT_EQ(mesh->getVertexBufferCount(), 3u);
        EXPECT_EQ(mesh->getLoadState(), qvGraphics::LOADED);
        EXPECT_EQ(mesh->getVertexBufferStride(2), 24u);
        const qvMemory::BufferView<unsigned char> generated = mesh->getVertexBuffer(2);
        // 230 * 230 vertices of 24 bytes make 1269600. The size is asserted because the normal is
        // later read from the front of this data.
        ASSERT_EQ(generated.getSize(), size_t(GRID_SIDE) * GRID_SIDE * 24);
        std::vector<unsigned char> read;
        const qvGraphics::BUFFER_USAGE usage = deviceCopy(*mesh, 2, read);
        EXPECT_EQ(usage, GetParam() == qvGraphics::GLES ? qvGraphics::USAGE_DEFAULT : qvGraphics::USAGE_DYNAMIC);
        EXPECT_EQ(read, std::vector<unsigned char>(generated.getData(), generated.getData() + generated.getSize()));
        // The normals of a nearly flat field lie along z: the bytes are the generation's, not the store's first fill.
        float firstNormal[3] = {};
        // Vertex 0 touches two triangles. Heights 0, 0.2 and 0 give a normal along (-0.2, 0.2, 1)
        // and heights 0, 0 and 0.3 one along (0.3, -0.3, 1), so z is above 0.9 in both once
        // normalized. The absolute value leaves the sign, which depends on the winding, open.
        std::memcpy(firstNormal, read.data(), sizeof firstNormal);
        EXPECT_GT(std::fabs(firstNormal[2]), 0.5f);
        std::vector<unsigned char> kept;
        // Adding a buffer must not disturb the ones already there, so the positions are read back
        // too; their usage is not checked.
        deviceCopy(*mesh, 0, kept);
        EXPECT_EQ(kept, std::vector<unsigned char>(bytes(positions).getData(),
                                                   bytes(positions).getData() + bytes(positions).getSize()));
    }

    INSTANTIATE_TEST_SUITE_P(BackEnds, MeshAttributeUploadWineTest,
                             ::testing::Values(qvGraphics::GLES, qvGraphics::D3D11),
                             [](const ::testing::TestParamInfo<qvGraphics::RENDERING_API>& info) {
                                 // Becomes the suffix of the test's name, where GoogleTest takes
                                 // only letters, digits and underscores.
                                 return info.param == qvGraphics::GLES ? "OpenGl" : "Direct3D11";
                             });
}
