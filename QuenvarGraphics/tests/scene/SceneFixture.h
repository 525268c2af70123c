/*
 * Gives scene tests a null graphics back-end on which they choose mesh attributes and program
 * inputs by name and read back what a render queue was told. SetUp makes the built-in layout
 * shaders through the managers; a test then makes its own meshes, shaders and queues, joins them
 * with place, and checks the calls its TestQueue recorded. Shaders, meshes and nodes come from
 * manager singletons, while the queues belong to the fixture and end before the base tear-down.
 */
#pragma once

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshDataLinkTracker.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>
#include <testSupport/nullGraphics/NullScene.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// Render queues, meshes with chosen layouts and shaders with chosen program inputs on the null back-end,
// with the built-in layout shaders registered as a renderer registers them.
class SceneFixture : public qvTestSupport::NullGraphicsTest
{
protected:
    // Records update calls in place of handling them: the overrides do not call the base class, so
    // a test reads the calls' order and arguments from the vectors.
    struct TestQueue : qvTestSupport::NullRenderQueue
    {
        struct NodeCall
        {
            qvGraphics::Entity* entity;
            qvGraphics::Node* previous;
        };
        void updateEntityNode(qvGraphics::Entity* entity, qvGraphics::Node* previous) override
        {
            nodeCalls.push_back({entity, previous});
        }
        void updateEntityRenderInfo(qvGraphics::Entity*, qvGraphics::EntityRenderInfo* current,
                                    qvGraphics::EntityRenderInfo* incoming) override
        {
            // Only the slot counts are kept, as they are at the time of the call, so later changes
            // to either info do not alter the record. An update from one slot to two is recorded
            // as {1, 2}. Both pointers are dereferenced and must not be null.
            infoSlotCounts.push_back({current->getSlots().size(), incoming->getSlots().size()});
        }
        void updateShader(qvGraphics::Entity*, qvGraphics::EntityRenderInfoSlot*, qvGraphics::EntityRenderLodSlot*,
                          qvGraphics::Shader* previous, qvGraphics::Shader* current) override
        {
            shaderCalls.push_back({previous, current});
        }
        std::vector<NodeCall> nodeCalls;
        std::vector<std::pair<size_t, size_t>> infoSlotCounts;
        std::vector<std::pair<qvGraphics::Shader*, qvGraphics::Shader*>> shaderCalls;
    };

    void SetUp() override
    {
        // The base set-up comes first, since builtIn goes through the shader and program managers.
        qvTestSupport::NullGraphicsTest::SetUp();
        using qvGraphics::ShaderManager;
        m_position = builtIn(ShaderManager::DEFAULT_POSITION_SHADER, {"POSITION"});
        m_normal = builtIn(ShaderManager::DEFAULT_NORMAL_SHADER, {"POSITION", "NORMAL"});
        m_uv = builtIn(ShaderManager::DEFAULT_UV_SHADER, {"POSITION", "TEXCOORD"});
        m_uvNormal = builtIn(ShaderManager::DEFAULT_UV_NORMAL_SHADER, {"POSITION", "NORMAL", "TEXCOORD"});
        m_empty = builtIn(ShaderManager::DEFAULT_EMPTY_SHADER, {});
    }

    void TearDown() override
    {
        // The queues are destroyed before the base tear-down, so that none made by queue()
        // outlives it.
        m_queues.clear();
        qvTestSupport::NullGraphicsTest::TearDown();
    }

    qvTestSupport::NullShader* shader(const std::string& name, std::initializer_list<const char*> inputs)
    {
        // The casts here and in mesh() are unchecked: they hold only while the managers hand out
        // the null back-end's types.
        auto* made = static_cast<qvTestSupport::NullShader*>(
            qvGraphics::ShaderManager::getInstance()->createOrRetrieve(qvMemory::StringView(name.data(), name.size())));
        // The program's name follows from the shader's: "lit" gets "lit_program", so shaders with
        // different names ask for different programs.
        const std::string programName = name + "_program";
        auto* program = static_cast<qvTestSupport::NullProgram*>(qvGraphics::ProgramManager::getInstance()->createOrRetrieve(
            qvMemory::StringView(programName.data(), programName.size())));
        program->setInputs(inputs);
        made->setProgram(program);
        return made;
    }

    qvTestSupport::NullMesh* mesh(const std::string& name, std::initializer_list<const char*> attributes)
    {
        auto* made = static_cast<qvTestSupport::NullMesh*>(
            qvGraphics::MeshManager::getInstance()->createOrRetrieve(qvMemory::StringView(name.data(), name.size())));
        made->setAttributes(attributes);
        made->setBounds(qvGraphics::BoundingBox(qvMaths::Vector(0, 0, 0), 1.0f));
        return made;
    }

    TestQueue* queue()
    {
        // The vector holds pointers, so its growth moves these and not the queues: a returned
        // queue stays valid until TearDown.
        m_queues.emplace_back(new TestQueue());
        return m_queues.back().get();
    }

    static std::string exportText(qvExport::Exportable* object)
    {
        const qvMemory::String text = qvExport::JsonExporter::exportObjectIntoString(object);
        return std::string(text.getData(), text.getSize());
    }

    static void import(qvExport::Exportable* object, const std::string& json)
    {
        qvExport::ExporterLoadResult result =
            qvExport::JsonExporter::importIntoTree(qvMemory::StringView(json.data(), json.size()));
        // A fatal assertion returns from this function only: on unreadable JSON the object is left
        // as it was and the calling test runs on. The result must live until the import below is
        // done, since the tree is reached through it.
        ASSERT_NE(result.root.get(), nullptr) << json;
        object->importClassFromTree(result.root.get());
    }

    qvGraphics::Node* node(const char* name) { return qvGraphics::NodeManager::getInstance()->createOrRetrieve(name); }

    // An entity of the queue drawing the mesh with the shader, placed at the position.
    qvGraphics::Entity* place(qvGraphics::RenderQueue* target, qvGraphics::Mesh* drawn, qvGraphics::Shader* with,
                              const qvMaths::Vector& position)
    {
        qvGraphics::Entity* entity = target->addEntity();
        qvGraphics::Node* at = qvGraphics::NodeManager::getInstance()->create();
        // The node gets its position before the entity is attached, so the entity is never
        // attached to a node that is still to be moved.
        at->setPositionRelative(position);
        entity->setParentNode(at);
        entity->setRenderInfo(qvGraphics::EntityRenderInfo(drawn, with));
        return entity;
    }

    qvGraphics::Shader* m_position = nullptr;
    qvGraphics::Shader* m_normal = nullptr;
    qvGraphics::Shader* m_uv = nullptr;
    qvGraphics::Shader* m_uvNormal = nullptr;
    qvGraphics::Shader* m_empty = nullptr;

private:
    qvGraphics::Shader* builtIn(const qvMemory::StringView& name, std::initializer_list<const char*> inputs)
    {
        qvGraphics::Shader* made = shader(std::string(name.getData(), name.getSize()), inputs);
        // The flag is what sets these apart from the shaders a test makes with shader().
        made->setIsBuiltInShader(true);
        return made;
    }

    std::vector<std::unique_ptr<TestQueue>> m_queues;
};
