/*
 * Checks how the default render strategy turns a queue's entities into a list of commands:
 * culling, choice of detail level, choice of shader, sorting, and grouping into draws. Most tests
 * place entities along the z axis before a camera, bake the queue and compare the commands as
 * short strings. The last test bakes a large random scene and checks it against a visible set and
 * an order worked out separately. Entities are named by their index in the queue, so the order in
 * which they are placed matters.
 */
#include "SceneFixture.h"

#include <QuenvarGraphics/scene/DefaultRenderStrategy.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

using qvGraphics::RenderCommand;
using qvMaths::Vector;

namespace
{
    // One camera serves for rendering, culling and level of detail, so moving m_camera affects all
    // three at once. Left where it is created, it sees entities at positive z and culls those
    // behind it.
    class RenderStrategyTest : public SceneFixture
    {
    protected:
        void SetUp() override
        {
            SceneFixture::SetUp();
            qvGraphics::CameraManager* cameras = qvGraphics::CameraManager::getInstance();
            m_camera = cameras->createOrRetrieve("eye");
            cameras->setActiveRenderCam(m_camera);
            cameras->setActiveCullingCam(m_camera);
            cameras->setActiveLodCam(m_camera);
            m_queue = queue();
            // The expected lists rely on a sorting before b and red before blue.
            m_a = mesh("a", {"POSITION"});
            m_b = mesh("b", {"POSITION"});
            m_red = shader("red", {"POSITION"});
            m_blue = shader("blue", {"POSITION"});
        }

        // The commands in a readable form: "mesh a", "shader red", "prepare 0", "draw".
        std::vector<std::string> bake(qvGraphics::Shader* override = nullptr)
        {
            // The baked queue is held in a local because the loop reads its commands by reference.
            // The second argument leaves the farther-first order off.
            const qvGraphics::RenderCommandQueue baked = m_queue->bakeRenderCommandQueue(override, false);
            std::vector<std::string> text;
            for (const RenderCommand& command : baked.getCommands())
            {
                switch (command.type)
                {
                    case qvGraphics::COMMAND_CHANGE_MESH:
                        text.push_back("mesh " + name(command.mesh->getResourceName()));
                        break;
                    case qvGraphics::COMMAND_CHANGE_SHADER:
                        text.push_back("shader " + name(command.shader->getResourceName()));
                        break;
                    case qvGraphics::COMMAND_PREPARE_INSTANCE:
                        text.push_back("prepare " + std::to_string(indexOf(command.entity)));
                        break;
                    case qvGraphics::COMMAND_DRAW: text.push_back("draw"); break;
                    default: text.push_back("none"); break;
                }
            }
            return text;
        }

        // Gives -1 for an entity that is not in the queue, so a stray command shows up as "prepare
        // -1" in the compared text.
        int indexOf(qvGraphics::Entity* entity) const
        {
            for (unsigned int i = 0; i < m_queue->getEntityCount(); ++i)
                if (m_queue->getEntity(i) == entity)
                    return static_cast<int>(i);
            return -1;
        }

        static std::string name(qvMemory::StringView view) { return std::string(view.getData(), view.getSize()); }

        // The cast holds as long as the queue keeps its own default strategy, and no test in this
        // fixture installs another.
        qvGraphics::DefaultRenderStrategy* strategy()
        {
            return static_cast<qvGraphics::DefaultRenderStrategy*>(m_queue->getRenderStrategy());
        }

        qvGraphics::Camera* m_camera = nullptr;
        TestQueue* m_queue = nullptr;
        qvGraphics::Mesh* m_a = nullptr;
        qvGraphics::Mesh* m_b = nullptr;
        qvGraphics::Shader* m_red = nullptr;
        qvGraphics::Shader* m_blue = nullptr;
    };

    using Commands = std::vector<std::string>;
}

TEST_F(RenderStrategyTest, OverrideShaders)
{
    EXPECT_EQ(bake(), Commands{});
    // The override shader is set once at the start, even when there is nothing to draw.
    EXPECT_EQ(bake(m_red), Commands{"shader red"});
    place(m_queue, m_a, m_red, Vector(0, 0, 5));
    // A shader that was only created by name has no program, and as an override it makes the whole
    // bake come out empty.
    qvGraphics::Shader* noProgram = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("bare");
    EXPECT_EQ(bake(noProgram), Commands{});
    // The override takes the place of red, and its command comes before the first mesh instead of
    // after it.
    EXPECT_EQ(bake(m_blue), (Commands{"shader blue", "mesh a", "prepare 0", "draw"}));
}

TEST_F(RenderStrategyTest, SceneTables)
{
    struct Placement
    {
        // Here 'a' picks m_a and anything else m_b; for the shader, 'r' picks red and anything
        // else blue. The letter b thus means a mesh in one field and blue in the other.
        char mesh;
        char shader;
        float z;
    };
    struct Case
    {
        const char* what;
        std::vector<Placement> placements;
        Commands expected;
    };
    // In the first row entity 1 at z = 3 is nearer than entity 0 at z = 9, so it is prepared
    // first, and one draw serves both. In the second row entities 0 and 2 are brought together
    // under mesh a, and the shader is not set again for mesh b. In the third, red's program sorts
    // first, so mesh b is drawn before mesh a.
    const Case cases[] = {
        {"shared mesh and shader, nearer first",
         {{'a', 'r', 9}, {'a', 'r', 3}},
         {"mesh a", "shader red", "prepare 1", "prepare 0", "draw"}},
        {"meshes alternate in slot order, sorted by mesh",
         {{'a', 'r', 3}, {'b', 'r', 4}, {'a', 'r', 5}},
         {"mesh a", "shader red", "prepare 0", "prepare 2", "draw", "mesh b", "prepare 1", "draw"}},
        {"programs sort before meshes",
         {{'b', 'r', 3}, {'a', 'b', 4}},
         {"mesh b", "shader red", "prepare 0", "draw", "mesh a", "shader blue", "prepare 1", "draw"}},
        {"culled behind the camera", {{'a', 'r', -10}, {'b', 'r', 10}}, {"mesh b", "shader red", "prepare 1", "draw"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Makes the entity indexes start from 0 again for each row.
        m_queue->clearQueue();
        for (const Placement& p : c.placements)
            place(m_queue, p.mesh == 'a' ? m_a : m_b, p.shader == 'r' ? m_red : m_blue, Vector(0, 0, p.z));
        EXPECT_EQ(bake(), c.expected);
    }

    // Without ordering, alternating meshes draw before each change.
    strategy()->setOrderQueue(false);
    m_queue->clearQueue();
    place(m_queue, m_a, m_red, Vector(0, 0, 3));
    place(m_queue, m_b, m_red, Vector(0, 0, 4));
    place(m_queue, m_a, m_red, Vector(0, 0, 5));
    EXPECT_EQ(bake(), (Commands{"mesh a", "shader red", "prepare 0", "draw", "mesh b", "prepare 1", "draw", "mesh a",
                                "prepare 2", "draw"}));
    // With culling off, the entity behind the camera is baked too.
    strategy()->setFrustumCull(false);
    place(m_queue, m_b, m_red, Vector(0, 0, -50));
    EXPECT_EQ(bake().back(), "draw");
    // The list above has 10 commands, and the new entity adds a mesh change, a prepare and a draw:
    // 13.
    EXPECT_EQ(bake().size(), 13u);
}

TEST_F(RenderStrategyTest, LevelsOfDetailByDistance)
{
    qvGraphics::Mesh* coarse = mesh("coarse", {"POSITION"});
    qvGraphics::Entity* entity = place(m_queue, m_a, m_red, Vector(0, 0, 10));
    qvGraphics::EntityRenderInfoSlot* slot = entity->getRenderInfo().getSlot(0);
    // Projected size of the 2-high box at distance 10 with a 45 degree field: 2 / (20 tan(pi/8)) = 0.2414.
    qvGraphics::EntityRenderLodSlot* level = slot->addLod(qvGraphics::EntityRenderLodSlot(coarse, m_red));
    // The measured size 0.2414 is below 0.25, so the coarse level takes over.
    level->setQualityMetric(0.25f);
    EXPECT_EQ(bake()[0], "mesh coarse");
    // 0.2414 is above 0.2, so the full mesh stays in use.
    level->setQualityMetric(0.2f);
    EXPECT_EQ(bake()[0], "mesh a");
    // The factor acts like halving the measured size: 0.1207 is below the 0.2 still set on the
    // level.
    strategy()->setLodQualityFactor(0.5f);
    EXPECT_EQ(bake()[0], "mesh coarse");
    strategy()->setUseLodSystem(false);
    EXPECT_EQ(bake()[0], "mesh a");
    strategy()->setUseLodSystem(true);

    // A camera at the level's centre measures nothing: level 0 is used.
    m_camera->setPositionRelative(Vector(0, 0, 10));
    // Culling is off so that the result depends on the choice of level alone.
    strategy()->setFrustumCull(false);
    EXPECT_EQ(bake()[0], "mesh a");

    // A chosen level without a mesh drops the slot, with no fall-back to another level.
    m_camera->setPositionRelative(Vector(0, 0, -1));
    level->setMesh(nullptr);
    // A metric this large makes sure that the level without a mesh is the one chosen.
    level->setQualityMetric(100.0f);
    EXPECT_EQ(bake(), Commands{});
}

TEST_F(RenderStrategyTest, ALevelWithoutShaderGetsTheLayoutDefaultOrIsSkipped)
{
    qvGraphics::Entity* entity = place(m_queue, m_a, m_red, Vector(0, 0, 5));
    // Tells the entity that its shader is gone. The level then takes the built-in shader that
    // matches the mesh's vertex layout, here the position-only one.
    entity->getRenderInfo().shaderErased(m_red);
    EXPECT_EQ(entity->getRenderInfo().getSlot(0)->getLod(0)->getActiveShader(), m_position);
    EXPECT_EQ(bake(), (Commands{"mesh a", "shader QUENVAR_POSITION_SHADER", "prepare 0", "draw"}));

    // With no built-in shader either, nothing is drawn rather than instances without a shader.
    qvGraphics::Mesh* bare = mesh("bare", {});
    qvGraphics::Entity* other = place(m_queue, bare, m_empty, Vector(0, 0, 6));
    // The built-in shader has to go before shaderErased is called; otherwise the search for a
    // default would find it and the level would not end up without a shader.
    qvGraphics::ShaderManager::getInstance()->erase(qvGraphics::ShaderManager::DEFAULT_EMPTY_SHADER);
    other->getRenderInfo().shaderErased(m_empty);
    EXPECT_EQ(other->getRenderInfo().getSlot(0)->getLod(0)->getActiveShader(), nullptr);
    // Only the first entity is left in the list; the second adds no mesh change, prepare or draw.
    EXPECT_EQ(bake(), (Commands{"mesh a", "shader QUENVAR_POSITION_SHADER", "prepare 0", "draw"}));
}

TEST_F(RenderStrategyTest, SlotListSwapsOnErase)
{
    qvGraphics::DefaultRenderStrategy own;
    qvGraphics::EntityRenderInfoSlot s0, s1, s2;
    own.updateAddRenderSlot(nullptr, &s0);
    own.updateAddRenderSlot(nullptr, &s1);
    own.updateAddRenderSlot(nullptr, &s2);
    // The last entry moves into the gap: s0, s1, s2 becomes s2, s1. Code that reads the list
    // cannot rely on the order in which slots were added.
    own.updateEraseRenderSlot(nullptr, &s0);
    ASSERT_EQ(own.getSlots().size(), 2u);
    EXPECT_EQ(own.getSlots()[0].slot, &s2);
    EXPECT_EQ(own.getSlots()[1].slot, &s1);
    // Erasing a slot that is no longer listed does nothing.
    own.updateEraseRenderSlot(nullptr, &s0);
    EXPECT_EQ(own.getSlots().size(), 2u);
    // A slot added twice is listed twice, and erased one entry at a time.
    own.updateAddRenderSlot(nullptr, &s1);
    // The list was s2, s1, s1; one erase takes a single s1 and leaves s2, s1.
    own.updateEraseRenderSlot(nullptr, &s1);
    ASSERT_EQ(own.getSlots().size(), 2u);
    EXPECT_EQ(own.getSlots()[0].slot, &s2);
    EXPECT_EQ(own.getSlots()[1].slot, &s1);
    own.updateEraseRenderSlot(nullptr, &s2);
    own.updateEraseRenderSlot(nullptr, &s1);
    EXPECT_TRUE(own.getSlots().empty());
}

// A scene large enough for every byte of the sort keys to matter: each bake must list every entity in the
// frustum exactly once, in key order.
TEST_F(RenderStrategyTest, LargeScenesBakeInKeyOrder)
{
    std::vector<qvGraphics::Mesh*> meshes;
    for (int i = 0; i < 5; ++i)
        meshes.push_back(mesh("m" + std::to_string(i), {"POSITION"}));
    const std::vector<qvGraphics::Shader*> shaders = {m_red, m_blue, shader("green", {"POSITION"})};
    // The seed is fixed, but the distributions below may give other numbers with another standard
    // library, so no check depends on an exact scene.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-60.0f, 60.0f);
    // The range starts behind the camera, so that part of the scene has to be culled.
    std::uniform_real_distribution<float> depth(-20.0f, 140.0f);
    for (int i = 0; i < 600; ++i)
        place(m_queue, meshes[random() % meshes.size()], shaders[random() % shaders.size()],
              Vector(spread(random), spread(random), depth(random)));
    m_camera->setPositionRelative(Vector(3, -2, 1));
    const Vector eye = m_camera->getAbsoluteTransform().getPositionComponent();

    std::vector<qvGraphics::Entity*> visible;
    for (unsigned int i = 0; i < m_queue->getEntityCount(); ++i)
    {
        qvGraphics::Entity* entity = m_queue->getEntity(i);
        // Applies the bounds and frustum check directly to each entity, to get the visible set
        // without going through the bake.
        if (entity->getRenderInfo().getSlot(0)->getLod(0)->getBounds().checkAgainst(m_camera->getFrustum()))
            visible.push_back(entity);
    }
    // Guards against a scene that proves nothing: enough entities must be visible for the order to
    // matter, and some must be culled.
    ASSERT_GT(visible.size(), 40u);
    ASSERT_LT(visible.size(), m_queue->getEntityCount());

    struct Case
    {
        const char* what;
        qvGraphics::Shader* override;
        bool backToFront;
    };
    const Case cases[] = {{"by program, mesh, then nearer", nullptr, false},
                          {"by mesh, then nearer, under an override shader", m_red, false},
                          {"farther first", nullptr, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        struct Drawn
        {
            // The program id sits in the upper 32 bits and the mesh id in the lower, so one
            // comparison orders by program first and mesh second.
            uint64_t state;
            float distance;
        };
        std::vector<Drawn> drawn;
        std::vector<qvGraphics::Entity*> prepared;
        // The loop replays the commands as a renderer would: a mesh or shader stays current until
        // the next change.
        const qvGraphics::Mesh* currentMesh = nullptr;
        const qvGraphics::Shader* currentShader = nullptr;
        const qvGraphics::RenderCommandQueue baked = m_queue->bakeRenderCommandQueue(c.override, c.backToFront);
        for (const RenderCommand& command : baked.getCommands())
        {
            if (command.type == qvGraphics::COMMAND_CHANGE_MESH)
                currentMesh = command.mesh;
            else if (command.type == qvGraphics::COMMAND_CHANGE_SHADER)
                currentShader = command.shader;
            else if (command.type == qvGraphics::COMMAND_PREPARE_INSTANCE)
            {
                // An instance may be prepared only once both a mesh and a shader are set.
                ASSERT_NE(currentMesh, nullptr);
                ASSERT_NE(currentShader, nullptr);
                // Under an override all instances share one program, so it is left out and the
                // order comes down to mesh, then distance.
                const uint64_t program = c.override != nullptr ? 0u : currentShader->getProgram()->getId();
                const Vector centre =
                    command.entity->getRenderInfo().getSlot(0)->getLod(0)->getBounds().getTransformedCenter();
                // The squared distance is enough, since squaring does not change which of two
                // distances is larger.
                drawn.push_back({program << 32 | currentMesh->getId(), (centre - eye).getLengthSquaredVec4()});
                prepared.push_back(command.entity);
            }
        }
        // Both lists are sorted by address, so this compares only which entities were baked. One
        // that is missing or baked twice makes the lists differ.
        std::sort(prepared.begin(), prepared.end());
        std::vector<qvGraphics::Entity*> expected = visible;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(prepared, expected);
        // Checking neighbours is enough to prove the whole order. Equal distances are accepted in
        // either direction, so ties may fall either way.
        for (size_t i = 1; i < drawn.size(); ++i)
        {
            const Drawn& a = drawn[i - 1];
            const Drawn& b = drawn[i];
            if (c.backToFront)
                ASSERT_GE(a.distance, b.distance) << "at " << i;
            else
                ASSERT_TRUE(a.state < b.state || (a.state == b.state && a.distance <= b.distance)) << "at " << i;
        }
    }
}
