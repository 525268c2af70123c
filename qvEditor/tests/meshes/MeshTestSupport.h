/*
 * Fixture shared by the mesh editor tests, with helpers that make meshes, post requests and read
 * back the records of both sides. The engine and UI queues run on the test's thread while tasks
 * run on the real worker, so settling alternates between flushing the worker and running both
 * queues. To stage an ordering, a test holds the worker on a gate, queues its work and then
 * releases it. TearDown opens the gate again before it waits for the worker.
 */
#pragma once

#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/core/WorkerPool.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/meshes/MeshAttributeMessages.h>
#include <qvEditor/meshes/MeshDeclarationMessages.h>
#include <qvEditor/meshes/MeshEngineDataTracker.h>
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>
#include <qvEditor/meshes/MeshKind.h>
#include <qvEditor/meshes/MeshSourceMessages.h>

#include <QuenvarGraphics/resources/MeshManager.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qvEditorTests
{
    // Meshes on the null back-end with the real worker thread: requests posted as the panels post them,
    // the worker drained and both sides run until everything settled. The worker can be held on a gate to
    // stage orderings; the custom pop-ups run the test's action while they are "open".
    class MeshDataTest : public ResourcePanelTest
    {
    protected:
        // No yes/no handler is given here; a fixture whose tests raise such questions sets both
        // handlers again after this call.
        void SetUp() override
        {
            ResourcePanelTest::SetUp();
            qvEditor::EditorPopups::setHandlers({}, [this](const qvWinUi::NotificationPositionDescriptor& position,
                                                           const qvWinUi::PopupCustomDescriptor& popup) {
                popupPositions.push_back(position);
                if (whilePopupOpen)
                    whilePopupOpen(popup.component);
            });
        }

        void TearDown() override
        {
            // The gate opens first, since flushing would otherwise wait forever for the task held
            // behind it. The flush then lets the remaining tasks finish before the pool and the
            // trackers are destroyed. Without a hold, the release changes nothing.
            releaseMeshWorker();
            qvEditor::WorkerPool::getInstance()->getThreadPool().flush();
            qvEditor::WorkerPool::kill();
            qvEditor::MeshUiDataTracker::kill();
            qvEditor::MeshEngineDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        // Until the worker is idle and no request is left.
        void settleMeshes()
        {
            // A finished task may post a message whose handling queues another task, so one pass
            // is not enough. The number of rounds is fixed: a chain that needs more than eight
            // would be left unfinished.
            for (int round = 0; round < 8; ++round)
            {
                // With the gate closed a flush would never return, because only this thread can
                // open it. The queues still run, so a test can settle them during a hold.
                if (!workerHeld)
                    qvEditor::WorkerPool::getInstance()->getThreadPool().flush();
                runBothSides();
            }
        }

        // Settles at once, so requests posted in reaction to this one are consumed too. Post to
        // the orchestrator directly when a test needs to count them.
        void postMesh(qvEditor::Message* request)
        {
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(request);
            settleMeshes();
        }

        void createMesh(const std::string& name) { postMesh(new qvEditor::CreateMeshMessage(meshView(name))); }

        // A mesh the test made, announced to the UI as project loading does.
        void announceMesh(const std::string& name)
        {
            // Posted to the UI side only, because the engine already has the mesh. It must have
            // been made beforehand, since the message is built from it.
            qvEditor::MessageOrchestrator::getInstance()->postToUi(new qvEditor::CreateMeshMessage(
                qvEditor::KindMessageSupport::describe<qvEditor::MeshKind>(engineMesh(name))));
            settleMeshes();
        }

        // Tasks queued after this wait until releaseMeshWorker.
        void holdMeshWorker()
        {
            workerHeld = true;
            // Closed before the task is queued, or the worker could find the gate still open and
            // run straight through.
            gateOpen = false;
            qvEditor::WorkerPool::getInstance()->addTask([this] {
                std::unique_lock<std::mutex> lock(gateMutex);
                // The condition is checked before waiting, so a release that comes before the
                // worker reaches this point is not missed.
                gateChanged.wait(lock, [this] { return gateOpen; });
            });
        }

        void releaseMeshWorker()
        {
            {
                // The flag changes under the mutex, so the change cannot fall between the worker's
                // check and its wait. The lock ends before the notification, so the woken worker
                // does not run into it.
                std::lock_guard<std::mutex> lock(gateMutex);
                gateOpen = true;
            }
            gateChanged.notify_all();
            workerHeld = false;
        }

        static qvMemory::StringView meshView(const std::string& name) { return qvMemory::StringView(name.data(), name.size()); }
        static qvEditor::MeshUiData* meshRecord(const std::string& name)
        {
            return qvEditor::MeshUiDataTracker::getInstance()->find(meshView(name));
        }
        static qvGraphics::Mesh* engineMesh(const std::string& name)
        {
            return qvGraphics::MeshManager::getInstance()->get(meshView(name));
        }
        // The engine's records are looked up by the mesh itself, while the UI's are found by name.
        static qvEditor::MeshEngineData* engineRecord(const std::string& name)
        {
            return qvEditor::MeshEngineDataTracker::getInstance()->find(engineMesh(name));
        }

        // A loaded mesh of float3 positions (and float2 texture coordinates when uvs are given), interleaved
        // in buffer 0 with automatic offsets, indexed when indices are given.
        static qvGraphics::Mesh* makeMeshData(const std::string& name, const std::vector<float>& positions,
                                              const std::vector<float>& uvs, const std::vector<uint32_t>& indices)
        {
            qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->createOrRetrieve(meshView(name));
            // Three floats make a vertex, and a remainder is ignored. When uvs are given they must
            // hold two floats for each vertex, or the copy below reads past their end.
            const size_t count = positions.size() / 3;
            const bool withUvs = !uvs.empty();
            std::vector<float> interleaved;
            for (size_t i = 0; i < count; ++i)
            {
                // For vertex 1 this takes positions 3 to 5 and then uvs 2 and 3, giving x y z u v
                // in a row.
                interleaved.insert(interleaved.end(), positions.begin() + long(i * 3), positions.begin() + long(i * 3 + 3));
                if (withUvs)
                    interleaved.insert(interleaved.end(), uvs.begin() + long(i * 2), uvs.begin() + long(i * 2 + 2));
            }
            // The name may belong to a mesh that already exists, so its old buffers are removed
            // first. Otherwise the new one would not end up in slot 0.
            mesh->unload();
            while (mesh->getVertexBufferCount() != 0)
                mesh->removeVertexBuffer(0);
            mesh->addVertexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(interleaved.data()),
                                                                          interleaved.size() * sizeof(float)),
                                      withUvs ? 20u : 12u);
            qvGraphics::MeshInputLayout layout;
            qvGraphics::MeshInputLayoutAttribute position;
            position._name = "POSITION";
            position._format = qvGraphics::R32G32B32_FLOAT;
            layout.addAttribute(position);
            if (withUvs)
            {
                qvGraphics::MeshInputLayoutAttribute uv;
                uv._name = "TEXCOORD";
                uv._format = qvGraphics::R32G32_FLOAT;
                layout.addAttribute(uv);
            }
            mesh->setInputLayout(layout);
            mesh->setVertexCount(uint32_t(count));
            // The buffer view needs writable bytes and the parameter is const, hence the local
            // copy. Without indices both the buffer and the index count are zero.
            std::vector<uint32_t> copy = indices;
            mesh->setIndexBufferCopy(qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(copy.data()),
                                                                         copy.size() * sizeof(uint32_t)));
            mesh->setIndexCount(uint32_t(indices.size()));
            mesh->setIndexFormat(qvGraphics::UINT32);
            // Loaded last, once buffers, layout, counts and index format all agree.
            mesh->load();
            return mesh;
        }

        // Looks for the whole line anywhere in the history, so a partial text does not match and
        // later messages do no harm.
        static bool meshLogHas(const std::string& line)
        {
            const std::vector<std::string> lines = history();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        }

        // The floats of one vertex buffer.
        static std::vector<float> meshFloats(qvGraphics::Mesh* mesh, unsigned int slot)
        {
            const qvMemory::BufferView<unsigned char> bytes = mesh->getVertexBuffer(slot);
            const float* first = reinterpret_cast<const float*>(bytes.getData());
            // Copies the floats out, so the result stays valid when the mesh changes. Bytes that
            // do not fill a last float are left out.
            return std::vector<float>(first, first + bytes.getSize() / sizeof(float));
        }

        // Called from inside the pop-up handler with the window's component. When it is empty, the
        // pop-up is only recorded.
        std::function<void(qvWinUi::Component*)> whilePopupOpen;
        std::vector<qvWinUi::NotificationPositionDescriptor> popupPositions;

    private:
        // Guards gateOpen, which the worker reads while the test's thread writes it.
        std::mutex gateMutex;
        std::condition_variable gateChanged;
        bool gateOpen = true;
        // Tells settleMeshes to skip the flush. The worker never touches it, so it needs no lock.
        bool workerHeld = false;
    };
}
