#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/String.h>

namespace qvCalverin
{
    namespace lua
    {
        // Every namespace and user type scripts see, in the order LuaEngine::initialize creates them; the
        // last one is made later by the graphics registration.
        enum SCRIPT_NAME : int
        {
            EXPORT_NAMESPACE,
            EXPORT_ERROR,
            EXPORTER_LOAD_RESULT,
            JSON_EXPORTER,
            EXPORT_NODE,
            GRAPHICS_NAMESPACE,
            BOUNDING_BOX,
            CAMERA,
            CAMERA_MANAGER,
            FRUSTUM,
            COMPOSITOR,
            COMPOSITOR_MANAGER,
            COMPOSITOR_NODE,
            ENTITY,
            GRAPHICS_NODE,
            NODE_MANAGER,
            GLTF_ENCODER,
            MESH,
            MESH_MANAGER,
            VERTEX_COMPONENT,
            VERTEX_COMPONENT_ARRAY,
            VERTEX_COMPOSITION,
            PROGRAM,
            PROGRAM_MANAGER,
            RENDER_CONTEXT,
            RENDER_CONTEXT_MANAGER,
            RENDER_QUEUE,
            RENDER_QUEUE_MANAGER,
            SHADER,
            SHADER_MANAGER,
            TEXTURE,
            TEXTURE_MANAGER,
            TEXTURE_SAVER,
            TEXTURE_UTILS,
            VIEWPORT,
            VIEWPORT_MANAGER,
            IMAGES_NAMESPACE,
            IMAGE,
            IMAGE_VIEW,
            JPG_ENCODER,
            COMPOSITE_ENCODER,
            MATHS_NAMESPACE,
            MATRIX,
            QUATERNION,
            VECTOR,
            BUFFER_CAST_VECTOR,
            BUFFER_VIEW_VECTOR,
            MATH_CONSTANTS_NAMESPACE,
            MEMORY_NAMESPACE,
            BUFFER,
            BUFFER_CAST_INT,
            BUFFER_CAST_FLOAT,
            BUFFER_CAST_DOUBLE,
            BUFFER_VIEW,
            BUFFER_VIEW_INT,
            BUFFER_VIEW_FLOAT,
            BUFFER_VIEW_DOUBLE,
            RESOURCES_NAMESPACE,
            RESOURCE_MANAGER,
            SCRIPTS_NAMESPACE,
            INTERPRETER_NAMESPACE,
            COMPILATION_FAILURE_TYPE_NAMESPACE,
            COMPILATION_RESULT,
            SCRIPT,
            TASKS_NAMESPACE,
            SCHEDULER,
            TASK,
            THREAD,
            THREAD_SUBMITTED_WORK,
            STD_NAMESPACE,
            ARRAY_FLOAT_4,
            ARRAY_ARRAY_FLOAT_4_4,
            RESOURCE_LOAD_STATE_NAMESPACE,
            SCRIPT_NAME_COUNT
        };

        struct ScriptNameEntry
        {
            SCRIPT_NAME _name;
            // The namespace it lives in; itself for a top-level namespace.
            SCRIPT_NAME _parent;
            const char* _shortName;
            bool _isNamespace;
        };

        // The entries by SCRIPT_NAME value.
        QV_CALVERIN_API qvMemory::BufferView<const ScriptNameEntry> scriptNameTable();
        // The full dotted name ("qvMaths.Vector"), built once from the table; empty for SCRIPT_NAME_COUNT,
        // which stands for no name.
        QV_CALVERIN_API const qvMemory::String& scriptName(SCRIPT_NAME name);
    }
}
