/*
 * Holds the one table that ties each SCRIPT_NAME value to its place among the script names: the
 * namespace it belongs to, its short name and whether it is a namespace itself. The order of the
 * table is a contract checked at compile time: an entry's index equals its enum value, and a
 * parent never comes after its child. That order lets FullNames join the dotted names in one pass
 * and lets scriptName index straight into the result. scriptNameTable hands out the raw entries,
 * scriptName the joined names.
 */
#include <QuenvarCalverin/lua/ScriptNames.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace
        {
            // A new name needs its enum value and its entry at the same position. Short names may
            // repeat across namespaces: Node occurs under qvExport and under qvGraphics, and only
            // the parent tells the two apart. An entry that names itself as parent is top level,
            // while MathConstants is a namespace with another parent and becomes
            // qvMaths.MathConstants.
            constexpr ScriptNameEntry ENTRIES[] = {
                {EXPORT_NAMESPACE, EXPORT_NAMESPACE, "qvExport", true},
                {EXPORT_ERROR, EXPORT_NAMESPACE, "ExportError", false},
                {EXPORTER_LOAD_RESULT, EXPORT_NAMESPACE, "ExporterLoadResult", false},
                {JSON_EXPORTER, EXPORT_NAMESPACE, "JsonExporter", false},
                {EXPORT_NODE, EXPORT_NAMESPACE, "Node", false},
                {GRAPHICS_NAMESPACE, GRAPHICS_NAMESPACE, "qvGraphics", true},
                {BOUNDING_BOX, GRAPHICS_NAMESPACE, "BoundingBox", false},
                {CAMERA, GRAPHICS_NAMESPACE, "Camera", false},
                {CAMERA_MANAGER, GRAPHICS_NAMESPACE, "CameraManager", false},
                {FRUSTUM, GRAPHICS_NAMESPACE, "Frustum", false},
                {COMPOSITOR, GRAPHICS_NAMESPACE, "Compositor", false},
                {COMPOSITOR_MANAGER, GRAPHICS_NAMESPACE, "CompositorManager", false},
                {COMPOSITOR_NODE, GRAPHICS_NAMESPACE, "CompositorNode", false},
                {ENTITY, GRAPHICS_NAMESPACE, "Entity", false},
                {GRAPHICS_NODE, GRAPHICS_NAMESPACE, "Node", false},
                {NODE_MANAGER, GRAPHICS_NAMESPACE, "NodeManager", false},
                {GLTF_ENCODER, GRAPHICS_NAMESPACE, "GltfEncoder", false},
                {MESH, GRAPHICS_NAMESPACE, "Mesh", false},
                {MESH_MANAGER, GRAPHICS_NAMESPACE, "MeshManager", false},
                {VERTEX_COMPONENT, GRAPHICS_NAMESPACE, "VertexComponent", false},
                {VERTEX_COMPONENT_ARRAY, GRAPHICS_NAMESPACE, "VertexComponentArray", false},
                {VERTEX_COMPOSITION, GRAPHICS_NAMESPACE, "VertexComposition", false},
                {PROGRAM, GRAPHICS_NAMESPACE, "Program", false},
                {PROGRAM_MANAGER, GRAPHICS_NAMESPACE, "ProgramManager", false},
                {RENDER_CONTEXT, GRAPHICS_NAMESPACE, "RenderContext", false},
                {RENDER_CONTEXT_MANAGER, GRAPHICS_NAMESPACE, "RenderContextManager", false},
                {RENDER_QUEUE, GRAPHICS_NAMESPACE, "RenderQueue", false},
                {RENDER_QUEUE_MANAGER, GRAPHICS_NAMESPACE, "RenderQueueManager", false},
                {SHADER, GRAPHICS_NAMESPACE, "Shader", false},
                {SHADER_MANAGER, GRAPHICS_NAMESPACE, "ShaderManager", false},
                {TEXTURE, GRAPHICS_NAMESPACE, "Texture", false},
                {TEXTURE_MANAGER, GRAPHICS_NAMESPACE, "TextureManager", false},
                {TEXTURE_SAVER, GRAPHICS_NAMESPACE, "TextureSaver", false},
                {TEXTURE_UTILS, GRAPHICS_NAMESPACE, "TextureUtils", false},
                {VIEWPORT, GRAPHICS_NAMESPACE, "Viewport", false},
                {VIEWPORT_MANAGER, GRAPHICS_NAMESPACE, "ViewportManager", false},
                {IMAGES_NAMESPACE, IMAGES_NAMESPACE, "qvImages", true},
                {IMAGE, IMAGES_NAMESPACE, "Image", false},
                {IMAGE_VIEW, IMAGES_NAMESPACE, "ImageView", false},
                {JPG_ENCODER, IMAGES_NAMESPACE, "JpgEncoder", false},
                {COMPOSITE_ENCODER, IMAGES_NAMESPACE, "CompositeEncoder", false},
                {MATHS_NAMESPACE, MATHS_NAMESPACE, "qvMaths", true},
                {MATRIX, MATHS_NAMESPACE, "Matrix", false},
                {QUATERNION, MATHS_NAMESPACE, "Quaternion", false},
                {VECTOR, MATHS_NAMESPACE, "Vector", false},
                {BUFFER_CAST_VECTOR, MATHS_NAMESPACE, "BufferCastVector", false},
                {BUFFER_VIEW_VECTOR, MATHS_NAMESPACE, "BufferViewVector", false},
                {MATH_CONSTANTS_NAMESPACE, MATHS_NAMESPACE, "MathConstants", true},
                {MEMORY_NAMESPACE, MEMORY_NAMESPACE, "qvMemory", true},
                {BUFFER, MEMORY_NAMESPACE, "Buffer", false},
                {BUFFER_CAST_INT, MEMORY_NAMESPACE, "BufferCastInt", false},
                {BUFFER_CAST_FLOAT, MEMORY_NAMESPACE, "BufferCastFloat", false},
                {BUFFER_CAST_DOUBLE, MEMORY_NAMESPACE, "BufferCastDouble", false},
                {BUFFER_VIEW, MEMORY_NAMESPACE, "BufferView", false},
                {BUFFER_VIEW_INT, MEMORY_NAMESPACE, "BufferViewInt", false},
                {BUFFER_VIEW_FLOAT, MEMORY_NAMESPACE, "BufferViewFloat", false},
                {BUFFER_VIEW_DOUBLE, MEMORY_NAMESPACE, "BufferViewDouble", false},
                {RESOURCES_NAMESPACE, RESOURCES_NAMESPACE, "qvResources", true},
                {RESOURCE_MANAGER, RESOURCES_NAMESPACE, "ResourceManager", false},
                {SCRIPTS_NAMESPACE, SCRIPTS_NAMESPACE, "qvScripts", true},
                {INTERPRETER_NAMESPACE, SCRIPTS_NAMESPACE, "INTERPRETER", true},
                {COMPILATION_FAILURE_TYPE_NAMESPACE, SCRIPTS_NAMESPACE, "COMPILATION_FAILURE_TYPE", true},
                {COMPILATION_RESULT, SCRIPTS_NAMESPACE, "CompilationResult", false},
                {SCRIPT, SCRIPTS_NAMESPACE, "Script", false},
                {TASKS_NAMESPACE, TASKS_NAMESPACE, "qvTasks", true},
                {SCHEDULER, TASKS_NAMESPACE, "Scheduler", false},
                {TASK, TASKS_NAMESPACE, "Task", false},
                {THREAD, TASKS_NAMESPACE, "Thread", false},
                {THREAD_SUBMITTED_WORK, TASKS_NAMESPACE, "ThreadSubmittedWork", false},
                {STD_NAMESPACE, STD_NAMESPACE, "std", true},
                {ARRAY_FLOAT_4, STD_NAMESPACE, "array_float_4", false},
                {ARRAY_ARRAY_FLOAT_4_4, STD_NAMESPACE, "array_array_float_4_4", false},
                {RESOURCE_LOAD_STATE_NAMESPACE, GRAPHICS_NAMESPACE, "RESOURCE_LOAD_STATE", true},
            };
            // The array takes its size from its initializers, so an enum value added without an
            // entry, or an entry without a value, stops the build here.
            static_assert(sizeof(ENTRIES) / sizeof(ENTRIES[0]) == SCRIPT_NAME_COUNT, "one entry per script name");

            // Runs in the compiler, through the assertion below. A parent equal to the index is
            // allowed, since top-level namespaces name themselves; a larger one is refused. Camera
            // sits at index 7 with parent 5, the index of qvGraphics, so it passes.
            constexpr bool entriesInOrder()
            {
                for (int i = 0; i < SCRIPT_NAME_COUNT; ++i)
                    if (ENTRIES[i]._name != i || ENTRIES[i]._parent > i)
                        return false;
                return true;
            }
            static_assert(entriesInOrder(), "entries by value, every namespace before what it holds");

            // Owns the joined names, indexed by SCRIPT_NAME value; scriptName keeps the single
            // instance.
            struct FullNames
            {
                FullNames()
                {
                    // One pass is enough because a parent's name is complete before a child reads
                    // it: index 5 stores qvGraphics, then index 7 appends a dot and Camera to it
                    // for qvGraphics.Camera. The child starts from the parent's full name, so
                    // deeper nesting would work as well. Were a parent stored after its child, the
                    // child would be built on a string still empty.
                    for (const ScriptNameEntry& entry : ENTRIES)
                        names[entry._name] = entry._parent == entry._name
                                                 ? qvMemory::String(entry._shortName)
                                                 : names[entry._parent] + "." + entry._shortName;
                }
                // The last one, for SCRIPT_NAME_COUNT, stays empty.
                qvMemory::String names[SCRIPT_NAME_COUNT + 1];
            };
        }

        qvMemory::BufferView<const ScriptNameEntry> scriptNameTable()
        {
            // The view covers ENTRIES itself, which has static storage, so it stays usable after
            // the call. SCRIPT_NAME_COUNT is the right length because of the size assertion above.
            return qvMemory::BufferView<const ScriptNameEntry>(ENTRIES, SCRIPT_NAME_COUNT);
        }

        const qvMemory::String& scriptName(SCRIPT_NAME name)
        {
            // Built on first use, which the language makes safe when environments start on several threads.
            static const FullNames fullNames;
            // The index is not checked: name must lie between 0 and SCRIPT_NAME_COUNT inclusive,
            // the upper end giving the extra empty string. The reference points into the static
            // object, so a caller may keep it without copying until the program shuts down.
            return fullNames.names[name];
        }
    }
}
