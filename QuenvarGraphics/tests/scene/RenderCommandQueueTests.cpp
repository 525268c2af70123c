/*
 * Checks the render commands and the queue that records them. The first test builds each kind of
 * command through its factory function and looks at all three pointers; the second follows a
 * recorded sequence through copying and assignment.
 */
#include <QuenvarGraphics/scene/RenderCommandQueue.h>

#include <gtest/gtest.h>

using qvGraphics::RenderCommand;
using qvGraphics::RenderCommandQueue;

namespace
{
    // Stand-ins: commands only carry the pointers.
    qvGraphics::Mesh* const STAND_IN_MESH = reinterpret_cast<qvGraphics::Mesh*>(0x10);
    qvGraphics::Shader* const STAND_IN_SHADER = reinterpret_cast<qvGraphics::Shader*>(0x20);
    qvGraphics::Entity* const STAND_IN_ENTITY = reinterpret_cast<qvGraphics::Entity*>(0x30);
}

// Each row lists all three pointers, so a factory that fills one belonging to another kind fails
// as well. A shader change to null keeps its type: it is still a command, not COMMAND_NONE.
TEST(RenderCommandTest, EachKindCarriesOnlyItsOwnPointer)
{
    struct Case
    {
        RenderCommand command;
        qvGraphics::RENDER_COMMAND_TYPE type;
        qvGraphics::Mesh* mesh;
        qvGraphics::Shader* shader;
        qvGraphics::Entity* entity;
    };
    const Case cases[] = {
        {RenderCommand(), qvGraphics::COMMAND_NONE, nullptr, nullptr, nullptr},
        {RenderCommand::draw(), qvGraphics::COMMAND_DRAW, nullptr, nullptr, nullptr},
        {RenderCommand::changeMesh(STAND_IN_MESH), qvGraphics::COMMAND_CHANGE_MESH, STAND_IN_MESH, nullptr, nullptr},
        {RenderCommand::changeShader(STAND_IN_SHADER), qvGraphics::COMMAND_CHANGE_SHADER, nullptr, STAND_IN_SHADER, nullptr},
        {RenderCommand::changeShader(nullptr), qvGraphics::COMMAND_CHANGE_SHADER, nullptr, nullptr, nullptr},
        {RenderCommand::prepareInstance(STAND_IN_ENTITY), qvGraphics::COMMAND_PREPARE_INSTANCE, nullptr, nullptr, STAND_IN_ENTITY},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.command.type, c.type);
        EXPECT_EQ(c.command.mesh, c.mesh);
        EXPECT_EQ(c.command.shader, c.shader);
        EXPECT_EQ(c.command.entity, c.entity);
    }
}

TEST(RenderCommandQueueTest, CommandsKeepTheirOrderThroughCopies)
{
    RenderCommandQueue queue;
    queue.addCommand(RenderCommand::changeMesh(STAND_IN_MESH));
    queue.addCommand(RenderCommand::prepareInstance(STAND_IN_ENTITY));
    queue.addCommand(RenderCommand::draw());
    // An ASSERT, because the lines below index the first three commands.
    ASSERT_EQ(queue.getCommands().size(), 3u);
    EXPECT_EQ(queue.getCommands()[0], RenderCommand::changeMesh(STAND_IN_MESH));
    EXPECT_EQ(queue.getCommands()[1], RenderCommand::prepareInstance(STAND_IN_ENTITY));
    EXPECT_EQ(queue.getCommands()[2], RenderCommand::draw());

    RenderCommandQueue copy(queue);
    EXPECT_EQ(copy.getCommands(), queue.getCommands());
    // Going through a reference makes the next line a self-assignment, which must leave the
    // commands in place.
    RenderCommandQueue& self = copy;
    copy = self;
    EXPECT_EQ(copy.getCommands(), queue.getCommands());
    // Emptying the copy must not touch the queue it came from, so the source still has 3 commands
    // afterwards.
    copy = RenderCommandQueue();
    EXPECT_TRUE(copy.getCommands().empty());
    EXPECT_EQ(queue.getCommands().size(), 3u);
}
