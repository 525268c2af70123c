#pragma once

// The script face of a renderer manager: static functions on its process-wide instance that take names and
// hand out the manager's objects borrowed. Each manager registers the functions of its own table; the
// functions are exported so that code which rebinds a script name can still do the engine side of it.

#include <QuenvarCalverin/lua/EngineScriptTypes.h>

#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <iterator>
#include <utility>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvGraphicsWrap
        {
            // The name functions a manager can give scripts, each under its own script name.
            enum MANAGER_FUNCTION
            {
                CREATE_OR_RETRIEVE,
                GET,
                RENAME,
                ERASE
            };

            // What one manager registers: its type, its name functions in order, then functions of its own.
            template <class Manager>
            struct ManagerTable;

            template <class Manager>
            class ManagerWrapper
            {
            public:
                using Object = std::remove_pointer_t<decltype(std::declval<const Manager&>().get(qvMemory::StringView()))>;

                // (name): the object, made on first request.
                static qvScripts::FunctionParameter createOrRetrieve(const qvScripts::FunctionParameters& args);
                // (name): the object, or nothing for a name no object has.
                static qvScripts::FunctionParameter get(const qvScripts::FunctionParameters& args);
                // (old name, new name)
                static qvScripts::FunctionParameter rename(const qvScripts::FunctionParameters& args);
                // (name): the object is deleted.
                static qvScripts::FunctionParameter erase(const qvScripts::FunctionParameters& args);

                static Bindings bindings(const MANAGER_FUNCTION* first, const MANAGER_FUNCTION* last);
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            using CameraManagerWrapper = ManagerWrapper<qvGraphics::CameraManager>;
            using CompositorManagerWrapper = ManagerWrapper<qvGraphics::CompositorManager>;
            using NodeManagerWrapper = ManagerWrapper<qvGraphics::NodeManager>;
            using RenderQueueManagerWrapper = ManagerWrapper<qvGraphics::RenderQueueManager>;
            using ViewportManagerWrapper = ManagerWrapper<qvGraphics::ViewportManager>;
            using MeshManagerWrapper = ManagerWrapper<qvGraphics::MeshManager>;
            using ProgramManagerWrapper = ManagerWrapper<qvGraphics::ProgramManager>;
            using ShaderManagerWrapper = ManagerWrapper<qvGraphics::ShaderManager>;
            using TextureManagerWrapper = ManagerWrapper<qvGraphics::TextureManager>;
        }
    }
}

// The library's explicit instantiations export the functions; other modules call those copies.
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::CameraManager>;
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::CompositorManager>;
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::NodeManager>;
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::RenderQueueManager>;
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::ViewportManager>;
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::MeshManager>;
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::ProgramManager>;
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::ShaderManager>;
extern template class QV_CALVERIN_API qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::TextureManager>;
