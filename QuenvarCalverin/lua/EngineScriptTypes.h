/*
 * Ties engine classes to their script names at compile time. A binding that returns or takes one
 * of these classes asks ScriptTypeOf for its NAME, a SCRIPT_NAME constant that scriptName turns
 * into the name given to the environment. Nothing runs here and no state is kept. The
 * specialisations must be visible before a template that uses them is instantiated, so the wrapper
 * sources include this header above their bindings. A class newly handed to scripts by value needs
 * an entry of its own, and a second entry for the same class does not compile.
 */
#pragma once

// The script types of the engine classes that the bindings hand out by value or take as arguments, beside
// the maths types of MathsScriptTypes.h: each class is named in one place.

#include <QuenvarCalverin/lua/NativeAdapters.h>
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/scene/BoundingBox.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/Frustum.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarScripts/ExecutionResult.h>
#include <QuenvarScripts/Script.h>

namespace qvCalverin
{
    namespace lua
    {
        // The key is the bare class. An argument declared as const qvMemory::Buffer&, as encodeJpg
        // has, is a different type to the compiler and does not match this specialisation, so
        // const and the reference must be stripped before the lookup.
        template <>
        struct ScriptTypeOf<qvMemory::Buffer>
        {
            static constexpr SCRIPT_NAME NAME = BUFFER;
        };

        // Two classes are called Node, one in qvExport and one in qvGraphics. They are distinct
        // types, and their separate script names keep a tree node from being taken for a scene
        // node.
        template <>
        struct ScriptTypeOf<qvExport::Node>
        {
            static constexpr SCRIPT_NAME NAME = EXPORT_NODE;
        };

        // A class has one NAME, so the error view of a load result has no entry here: it is the
        // same C++ object shown as EXPORT_ERROR, and the attribute that returns it passes that
        // name by hand.
        template <>
        struct ScriptTypeOf<qvExport::ExporterLoadResult>
        {
            static constexpr SCRIPT_NAME NAME = EXPORTER_LOAD_RESULT;
        };

        template <>
        struct ScriptTypeOf<qvImages::Image>
        {
            static constexpr SCRIPT_NAME NAME = IMAGE;
        };

        template <>
        struct ScriptTypeOf<qvScripts::CompilationResult>
        {
            static constexpr SCRIPT_NAME NAME = COMPILATION_RESULT;
        };

        template <>
        struct ScriptTypeOf<qvScripts::Script>
        {
            static constexpr SCRIPT_NAME NAME = SCRIPT;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::BoundingBox>
        {
            static constexpr SCRIPT_NAME NAME = BOUNDING_BOX;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Camera>
        {
            static constexpr SCRIPT_NAME NAME = CAMERA;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Frustum>
        {
            static constexpr SCRIPT_NAME NAME = FRUSTUM;
        };

        // A specialisation matches the exact class and is not inherited: a class derived from
        // Compositor would not match this one.
        template <>
        struct ScriptTypeOf<qvGraphics::Compositor>
        {
            static constexpr SCRIPT_NAME NAME = COMPOSITOR;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::CompositorNode>
        {
            static constexpr SCRIPT_NAME NAME = COMPOSITOR_NODE;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Entity>
        {
            static constexpr SCRIPT_NAME NAME = ENTITY;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Node>
        {
            static constexpr SCRIPT_NAME NAME = GRAPHICS_NODE;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::RenderQueue>
        {
            static constexpr SCRIPT_NAME NAME = RENDER_QUEUE;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Viewport>
        {
            static constexpr SCRIPT_NAME NAME = VIEWPORT;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::RenderContext>
        {
            static constexpr SCRIPT_NAME NAME = RENDER_CONTEXT;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Mesh>
        {
            static constexpr SCRIPT_NAME NAME = MESH;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Program>
        {
            static constexpr SCRIPT_NAME NAME = PROGRAM;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Shader>
        {
            static constexpr SCRIPT_NAME NAME = SHADER;
        };

        template <>
        struct ScriptTypeOf<qvGraphics::Texture>
        {
            static constexpr SCRIPT_NAME NAME = TEXTURE;
        };
    }
}
