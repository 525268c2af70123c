/*
 * Builds the gizmo's line meshes, programs and shaders under fixed names, then points three handle
 * entities at the set that fits the current mode. Two tables, one by axis and one by mode, hold
 * those names, so creation and later switching reach the same objects through the managers.
 * createAxisControl prepares all three modes at once and starts in translation, so a switch
 * creates nothing and only exchanges render infos and the picking program. The meshes are bare
 * unit lines; their size and thickness on screen come from the shader texts. The two messages
 * share their state with the picking code through InteractionManager.
 */
#include <qvEditor/picking/AxisControl.h>

#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/picking/EditorPrograms.h>
#include <qvEditor/picking/EditorShaderSources.h>
#include <qvEditor/picking/InteractionManager.h>
#include <qvEditor/picking/PickingResources.h>

#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/scene/EntityRenderInfo.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>

#include <cmath>
#include <vector>

namespace qvEditor
{
    namespace
    {
        using namespace EditorShaderSources;

        // A step is 360 / 64 = 5.625 degrees. Stored as separate line pairs, a circle takes 128
        // vertices of 32 bytes, 4096 bytes in all.
        constexpr unsigned int CIRCLE_SEGMENTS = 64;
        constexpr float PI = 3.14159265358979f;

        // One handle. Its index in AXES is also the coordinate it runs along, its place in the
        // render queue and, plus one, its entity id.
        struct Axis
        {
            const char* translationMesh;
            const char* rotationMesh;
            // Red, green, blue, alpha, written into the mesh's vertices; a new colour takes effect
            // only when the mesh is built again.
            float color[4];
        };

        // Keep the order X, Y, Z: makeTranslationMesh and circlePoint use the same index as a
        // coordinate number.
        constexpr Axis AXES[3] = {
            {"EDITOR_X_TRANSLATION", "EDITOR_X_ROTATION", {1.0f, 0.0f, 0.0f, 1.0f}},
            {"EDITOR_Y_TRANSLATION", "EDITOR_Y_ROTATION", {0.0f, 1.0f, 0.0f, 1.0f}},
            {"EDITOR_Z_TRANSLATION", "EDITOR_Z_ROTATION", {0.0f, 0.5f, 1.0f, 1.0f}},
        };

        // What each mode draws the handles with and picks them through.
        struct ModeResources
        {
            const char* program;
            const char* shader;
            // Looked up when the mode changes, not created here.
            const char* pickingProgram;
            // False for scaling as well as translation: both start from the same straight line and
            // differ only in the geometry stage that shapes its end.
            bool rotationMeshes;
            const char* geometry;
        };

        // Not constexpr, because the geometry texts are extern pointers whose values are unknown
        // here at compile time. They are initialised from string literals, so they are set before
        // this table is filled.
        const ModeResources MODES[3] = {
            {"EDITOR_AXIS_PROGRAM_TRANSLATION", "EDITOR_AXIS_SHADER_TRANSLATION", COMMAND_TRANSLATION_PICKING_PROGRAM,
             false, TRANSLATION_GEOMETRY},
            {"EDITOR_AXIS_PROGRAM_ROTATION", "EDITOR_AXIS_SHADER_ROTATION", COMMAND_ROTATION_PICKING_PROGRAM, true,
             ROTATION_GEOMETRY},
            {"EDITOR_AXIS_PROGRAM_SCALING", "EDITOR_AXIS_SHADER_SCALING", COMMAND_SCALE_PICKING_PROGRAM, false,
             SCALING_GEOMETRY},
        };

        // Folds any number into the table's range: 0 and 1 pick their own row, while 2, 7 or -1
        // all give scaling.
        const ModeResources& modeResources(int32_t mode) { return MODES[mode == 0 ? 0 : mode == 1 ? 1 : 2]; }

        // A point of the unit circle around axis index (0 X, 1 Y, 2 Z), in the plane of the other two.
        void circlePoint(unsigned int axis, float angle, float* out)
        {
            // Angle 0 around X gives (0, 1, 0) and a quarter turn gives (0, 0, 1); the axis's own
            // coordinate stays 0.
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            if (axis == 0)
                out[0] = 0.0f, out[1] = c, out[2] = s;
            else if (axis == 1)
                out[0] = c, out[1] = 0.0f, out[2] = s;
            else
                out[0] = c, out[1] = s, out[2] = 0.0f;
            // With w at 1 the world matrix's translation applies to the point.
            out[3] = 1.0f;
        }

        // Positions then colours, four floats each, as line pairs.
        void makeLineMesh(const char* name, const std::vector<float>& vertices)
        {
            qvGraphics::Mesh* mesh = qvGraphics::MeshManager::getInstance()->createOrRetrieve(name);
            mesh->setHidden(true);
            // The attributes must be added in the order appendVertex writes them, and their names
            // must match the inputs of GIZMO_VERTEX.
            qvGraphics::MeshInputLayout layout;
            qvGraphics::MeshInputLayoutAttribute position;
            position._name = "POSITION";
            position._format = qvGraphics::R32G32B32A32_FLOAT;
            layout.addAttribute(position);
            qvGraphics::MeshInputLayoutAttribute color;
            color._name = "COLOR";
            color._format = qvGraphics::R32G32B32A32_FLOAT;
            layout.addAttribute(color);
            mesh->setInputLayout(layout);
            // The vectors die when the calling function returns, hence the copying call. The
            // const_cast is there because the view takes a non-const pointer.
            mesh->addVertexBufferCopy(
                qvMemory::BufferView<unsigned char>(reinterpret_cast<unsigned char*>(const_cast<float*>(vertices.data())),
                                                    vertices.size() * sizeof(float)),
                AXIS_VERTEX_BYTES);
            // A straight handle has 16 floats: 16 * 4 / 32 = 2 vertices. A circle has 1024 floats,
            // which gives 128.
            mesh->setVertexCount(static_cast<uint32_t>(vertices.size() * sizeof(float) / AXIS_VERTEX_BYTES));
            // The geometry stages take a line as input, and a list keeps each pair of vertices
            // separate.
            mesh->setTopology(qvGraphics::PRIMITIVE_TOPOLOGY_LINELIST);
            mesh->load();
        }

        // Eight floats, which is AXIS_VERTEX_BYTES; a change here must be matched in that constant
        // and in the layout.
        void appendVertex(std::vector<float>& vertices, const float* position, const float* color)
        {
            vertices.insert(vertices.end(), position, position + 4);
            vertices.insert(vertices.end(), color, color + 4);
        }

        // The origin must come first, since the geometry stage takes the first vertex as the
        // arrow's foot. The length must stay 1, because the shaders multiply it by the handle
        // length.
        void makeTranslationMesh(unsigned int axis)
        {
            const float origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            float end[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            end[axis] = 1.0f;
            std::vector<float> vertices;
            appendVertex(vertices, origin, AXES[axis].color);
            appendVertex(vertices, end, AXES[axis].color);
            makeLineMesh(AXES[axis].translationMesh, vertices);
        }

        // Neighbouring segments store their common point twice. The last one, i = 63, ends at
        // angle 2 * PI, so the circle closes.
        void makeRotationMesh(unsigned int axis)
        {
            std::vector<float> vertices;
            for (unsigned int i = 0; i < CIRCLE_SEGMENTS; ++i)
            {
                float from[4];
                float to[4];
                circlePoint(axis, 2.0f * PI * float(i) / float(CIRCLE_SEGMENTS), from);
                circlePoint(axis, 2.0f * PI * float(i + 1) / float(CIRCLE_SEGMENTS), to);
                appendVertex(vertices, from, AXES[axis].color);
                appendVertex(vertices, to, AXES[axis].color);
            }
            makeLineMesh(AXES[axis].rotationMesh, vertices);
        }

        // These shaders need no instance value beyond the world matrix, so they can be loaded at
        // once.
        void makeModeShader(const ModeResources& resources)
        {
            qvGraphics::Program* program = makeEditorProgram(resources.program, {GIZMO_VERTEX, resources.geometry, GIZMO_PIXEL});
            if (qvGraphics::Shader* shader = makeEditorSceneShader(resources.shader, program))
                shader->load();
        }

        qvGraphics::Mesh* handleMesh(const ModeResources& resources, unsigned int axis)
        {
            return qvGraphics::MeshManager::getInstance()->get(resources.rotationMeshes ? AXES[axis].rotationMesh
                                                                                        : AXES[axis].translationMesh);
        }
    }

    // Meshes and shaders come first because the entities below find them by name.
    void createAxisControl()
    {
        for (unsigned int axis = 0; axis < 3; ++axis)
            makeTranslationMesh(axis);
        makeModeShader(MODES[0]);
        makeModeShader(MODES[2]);
        for (unsigned int axis = 0; axis < 3; ++axis)
            makeRotationMesh(axis);
        makeModeShader(MODES[1]);

        qvGraphics::Node* node = qvGraphics::NodeManager::getInstance()->createOrRetrieve(AXIS_CONTROL_NAME);
        node->setHidden(true);
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->createOrRetrieve(AXIS_CONTROL_NAME);
        queue->setHidden(true);
        qvGraphics::Shader* shader = qvGraphics::ShaderManager::getInstance()->get(MODES[0].shader);
        GraphManager* graph = GraphManager::getInstance();
        // The loop order gives both the ids and the queue positions that SwitchAxisControlsMessage
        // relies on.
        for (unsigned int axis = 0; axis < 3; ++axis)
        {
            qvGraphics::Entity* entity = queue->addEntity();
            entity->setParentNode(node);
            entity->setRenderInfo(qvGraphics::EntityRenderInfo(handleMesh(MODES[0], axis), shader));
            graph->registerEntity(graph->takeEntityId(), entity);
        }
    }

    // The entities stay and only their render info is replaced, so their ids and parent node
    // survive the switch. The mode is stored as sent; only the table lookup folds it.
    void SwitchAxisControlsMessage::executeForEngine()
    {
        InteractionManager::getInstance()->mode = uint32_t(m_mode);
        const ModeResources& resources = modeResources(m_mode);
        qvGraphics::ShaderManager* shaders = qvGraphics::ShaderManager::getInstance();
        // Picking must follow the drawn shape, otherwise clicks would be tested against the
        // previous mode's handles.
        if (qvGraphics::Shader* picking = shaders->get(COMMAND_PICKING_SHADER))
            picking->setProgram(qvGraphics::ProgramManager::getInstance()->get(resources.pickingProgram));
        qvGraphics::RenderQueue* queue = qvGraphics::RenderQueueManager::getInstance()->get(AXIS_CONTROL_NAME);
        if (queue == nullptr)
            return;
        qvGraphics::Shader* shader = shaders->get(resources.shader);
        for (unsigned int axis = 0; axis < 3 && axis < queue->getEntityCount(); ++axis)
            queue->getEntity(axis)->setRenderInfo(qvGraphics::EntityRenderInfo(handleMesh(resources, axis), shader));
    }

    // The flag is stored first so that the new placement can follow it; with nothing selected it
    // waits for the next placement.
    void ChangeInteractionRefMessage::executeForEngine()
    {
        InteractionManager* interaction = InteractionManager::getInstance();
        interaction->absoluteReference = uint32_t(m_flag);
        if (qvGraphics::Node* selected = GraphManager::getInstance()->selectedNode)
            interaction->placeGizmo(selected);
    }
}
