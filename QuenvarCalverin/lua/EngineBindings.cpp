/*
 * Fills the export and graphics parts of a script environment. Integer constants come from the
 * tables below and pass through viewOf and registerConstants, while each wrapper class is handed
 * the environment through its updateEnvironment. The patch list topologies are the exception: they
 * are generated in a loop. The export and graphics namespaces must exist before these functions
 * run, but the load state namespace is made here, inside the graphics one.
 */
#include <QuenvarCalverin/lua/Binding.h>
#include <QuenvarCalverin/lua/EngineBindings.h>
#include <QuenvarCalverin/lua/ExportWrappers.h>
#include <QuenvarCalverin/lua/ManagerWrapper.h>
#include <QuenvarCalverin/lua/ResourceWrappers.h>
#include <QuenvarCalverin/lua/SceneWrappers.h>
#include <QuenvarExport/NodeTypes.h>
#include <QuenvarGraphics/resources/Enums.h>

#include <string>

namespace qvCalverin
{
    namespace lua
    {
        namespace
        {
            // Scripts see the quoted names, which need not match the enumerators: EMPTY_NATURE
            // stands for NODE_NATURE_UNSET. The values follow the enum, but renaming a string
            // breaks scripts that use it.
            constexpr NamedConstant NODE_CONSTANTS[] = {
                {"ARRAY_NATURE", qvExport::NODE_NATURE_ARRAY},    {"EMPTY_NATURE", qvExport::NODE_NATURE_UNSET},
                {"OBJECT_NATURE", qvExport::NODE_NATURE_OBJECT},  {"VALUE_NATURE", qvExport::NODE_NATURE_VALUE},
                {"BOOL_TYPE", qvExport::NODE_VALUE_TYPE_BOOL},    {"DOUBLE_TYPE", qvExport::NODE_VALUE_TYPE_DOUBLE},
                {"FLOAT_TYPE", qvExport::NODE_VALUE_TYPE_FLOAT},  {"INT_TYPE", qvExport::NODE_VALUE_TYPE_INT},
                {"STRING_TYPE", qvExport::NODE_VALUE_TYPE_STRING},
            };

            // The topologies before the patch lists, which follow by their control point count.
            constexpr NamedConstant TOPOLOGY_CONSTANTS[] = {
                {"PRIMITIVE_TOPOLOGY_UNDEFINED", qvGraphics::PRIMITIVE_TOPOLOGY_UNDEFINED},
                {"PRIMITIVE_TOPOLOGY_POINTLIST", qvGraphics::PRIMITIVE_TOPOLOGY_POINTLIST},
                {"PRIMITIVE_TOPOLOGY_LINELIST", qvGraphics::PRIMITIVE_TOPOLOGY_LINELIST},
                {"PRIMITIVE_TOPOLOGY_LINESTRIP", qvGraphics::PRIMITIVE_TOPOLOGY_LINESTRIP},
                {"PRIMITIVE_TOPOLOGY_TRIANGLELIST", qvGraphics::PRIMITIVE_TOPOLOGY_TRIANGLELIST},
                {"PRIMITIVE_TOPOLOGY_TRIANGLESTRIP", qvGraphics::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP},
                {"PRIMITIVE_TOPOLOGY_LINELIST_ADJ", qvGraphics::PRIMITIVE_TOPOLOGY_LINELIST_ADJ},
                {"PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ", qvGraphics::PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ},
                {"PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ", qvGraphics::PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ},
                {"PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ", qvGraphics::PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ},
            };
            // The highest control point count, itself included: the loop in
            // registerPrimitiveTopologyConstants runs from 1 to 32.
            constexpr int PATCH_LIST_COUNT = 32;

            // These short names have no prefix to set them apart, so registerGraphicsBindings puts
            // them in a nested namespace and not beside the topologies.
            constexpr NamedConstant LOAD_STATE_CONSTANTS[] = {
                {"UNLOADED", qvGraphics::UNLOADED},
                {"LOADING", qvGraphics::LOADING},
                {"READY_FOR_RENDERING", qvGraphics::READY_FOR_RENDERING},
                {"LOADED", qvGraphics::LOADED},
            };

            // N is deduced from the array, so a row added to a table is registered without a count
            // to update. A plain pointer would not compile here.
            template <size_t N>
            qvMemory::BufferView<const NamedConstant> viewOf(const NamedConstant (&constants)[N])
            {
                // The view borrows the table and copies nothing, which holds because the tables
                // have static storage.
                return qvMemory::BufferView<const NamedConstant>(constants, N);
            }
        }

        void registerExportBindings(qvScripts::Environment* environment)
        {
            // Node constants go straight into the export namespace, without a nested one like that
            // of the load states.
            registerConstants(scriptNamespace(environment, EXPORT_NAMESPACE), viewOf(NODE_CONSTANTS));
            qvExportWrap::ExportErrorWrapper::updateEnvironment(environment);
            qvExportWrap::ExporterLoadResultWrapper::updateEnvironment(environment);
            qvExportWrap::JsonExporterWrapper::updateEnvironment(environment);
            qvExportWrap::NodeWrapper::updateEnvironment(environment);
        }

        void registerPrimitiveTopologyConstants(qvScripts::Environment* environment)
        {
            qvScripts::Namespace& graphics = scriptNamespace(environment, GRAPHICS_NAMESPACE);
            registerConstants(graphics, viewOf(TOPOLOGY_CONSTANTS));
            // Relies on the patch list enumerators being consecutive. For points = 1 the value is
            // the first enumerator itself, and for points = 32 it is that plus 31; a gap in the
            // enum would give the later names wrong values. The name is built in a temporary
            // string that lives only until setVar returns.
            for (int points = 1; points <= PATCH_LIST_COUNT; ++points)
                graphics.setVar(std::string("PRIMITIVE_TOPOLOGY_" + std::to_string(points) + "_CONTROL_POINT_PATCHLIST").c_str(),
                                static_cast<int>(qvGraphics::PRIMITIVE_TOPOLOGY_1_CONTROL_POINT_PATCHLIST) + points - 1);
        }

        void registerGraphicsBindings(qvScripts::Environment* environment)
        {
            using namespace qvGraphicsWrap;
            // The list is written out by hand, so a new wrapper class is not picked up until its
            // call is added.
            BoundingBoxWrapper::updateEnvironment(environment);
            CameraManagerWrapper::updateEnvironment(environment);
            CameraWrapper::updateEnvironment(environment);
            FrustumWrapper::updateEnvironment(environment);
            CompositorManagerWrapper::updateEnvironment(environment);
            CompositorNodeWrapper::updateEnvironment(environment);
            CompositorWrapper::updateEnvironment(environment);
            GltfEncoderWrapper::updateEnvironment(environment);
            registerPrimitiveTopologyConstants(environment);
            // setNamespace is called on the graphics namespace itself and gets the _shortName of
            // the table row, whereas scriptNamespace looks its targets up through scriptName. The
            // pointer it returns is needed for the constants that follow.
            qvScripts::Namespace* states =
                scriptNamespace(environment, GRAPHICS_NAMESPACE).setNamespace(scriptNameTable()[RESOURCE_LOAD_STATE_NAMESPACE]._shortName);
            registerConstants(*states, viewOf(LOAD_STATE_CONSTANTS));
            NodeManagerWrapper::updateEnvironment(environment);
            // This is the qvGraphicsWrap class. qvExportWrap has a NodeWrapper too, which is why
            // the using directive stays inside this function and the export calls spell out their
            // namespace.
            NodeWrapper::updateEnvironment(environment);
            MeshManagerWrapper::updateEnvironment(environment);
            MeshWrapper::updateEnvironment(environment);
            ProgramManagerWrapper::updateEnvironment(environment);
            RenderContextManagerWrapper::updateEnvironment(environment);
            RenderContextWrapper::updateEnvironment(environment);
            RenderQueueManagerWrapper::updateEnvironment(environment);
            RenderQueueWrapper::updateEnvironment(environment);
            ShaderManagerWrapper::updateEnvironment(environment);
            TextureManagerWrapper::updateEnvironment(environment);
            TextureSaverWrapper::updateEnvironment(environment);
            TextureUtilsWrapper::updateEnvironment(environment);
            TextureWrapper::updateEnvironment(environment);
            ViewportManagerWrapper::updateEnvironment(environment);
            ViewportWrapper::updateEnvironment(environment);
        }
    }
}
