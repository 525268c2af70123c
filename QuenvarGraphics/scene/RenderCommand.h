/*
 * Gives the value that baked render command lists are made of: a type tag plus the pointer that
 * type needs, if it needs one. Commands with content come from the static factories, and the
 * reader of a list picks the pointer to use by the type. The pointers are plain references, so
 * copying or dropping a command leaves the mesh, shader or entity untouched.
 */
#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    class Entity;
    class Mesh;
    class Shader;

    enum RENDER_COMMAND_TYPE
    {
        COMMAND_NONE = 0,
        COMMAND_CHANGE_SHADER = 1,
        COMMAND_CHANGE_MESH = 2,
        COMMAND_DRAW = 3,
        COMMAND_PREPARE_INSTANCE = 4
    };

    // One step of a baked render command list; the pointers its type does not use are null.
    struct QV_GRAPHICS_API RenderCommand
    {
        static RenderCommand draw() { return RenderCommand(nullptr, nullptr, nullptr, COMMAND_DRAW); }
        static RenderCommand changeShader(Shader* shader)
        {
            return RenderCommand(nullptr, shader, nullptr, COMMAND_CHANGE_SHADER);
        }
        static RenderCommand changeMesh(Mesh* mesh) { return RenderCommand(mesh, nullptr, nullptr, COMMAND_CHANGE_MESH); }
        static RenderCommand prepareInstance(Entity* entity)
        {
            return RenderCommand(nullptr, nullptr, entity, COMMAND_PREPARE_INSTANCE);
        }

        // A default command has type COMMAND_NONE and null pointers, through the member
        // initialisers below.
        RenderCommand() = default;

        bool operator==(const RenderCommand& o) const
        {
            // Compares addresses, not contents: two draws are equal, while two mesh changes are
            // equal when they name the same Mesh object.
            return mesh == o.mesh && shader == o.shader && entity == o.entity && type == o.type;
        }
        bool operator!=(const RenderCommand& o) const { return !(*this == o); }

        Mesh* mesh = nullptr;
        Shader* shader = nullptr;
        Entity* entity = nullptr;
        RENDER_COMMAND_TYPE type = COMMAND_NONE;

    private:
        // Private, so that outside code cannot pair a type with the wrong pointer; the factories
        // pass the matching combination.
        RenderCommand(Mesh* m, Shader* s, Entity* e, RENDER_COMMAND_TYPE t) : mesh(m), shader(s), entity(e), type(t) {}
    };
}
