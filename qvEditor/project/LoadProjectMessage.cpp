/*
 * Loads a project into the engine and tells the UI what came in. The files are checked first, then
 * the engine's loader runs with one hook object that announces materials, cameras, meshes, render
 * queues, shaders, textures and scripts as they are read. The remaining kinds are announced
 * afterwards from the load result, followed by the scenes. The editor specs come last, as they
 * name scripts and compositors the load brings in.
 */
#include <qvEditor/project/LoadProjectMessage.h>

#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/compositors/CompositorMessageInternals.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/project/EditorLoadResourceDeclAugmentCallback.h>
#include <qvEditor/project/IncompleteProjects.h>
#include <qvEditor/states/BlendStateKind.h>
#include <qvEditor/buffers/BufferKind.h>
#include <qvEditor/states/DepthStencilStateKind.h>
#include <qvEditor/states/RasterStateKind.h>
#include <qvEditor/states/SamplerKind.h>
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>

#include <QuenvarCalverin/ProjectFiles.h>
#include <QuenvarCalverin/ProjectLoader.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarResources/ResourceManager.h>

namespace qvEditor
{
    namespace
    {
        // The caller names Kind, while Object is deduced from the list. It serves the kinds for
        // which the load hook has no method.
        template <class Kind, class Object>
        void announceLoaded(const std::vector<Object*>& objects)
        {
            for (Object* object : objects)
                MessageOrchestrator::getInstance()->postToUi(Kind::CreateMessage::loaded(object));
        }

        // A project of which nothing can be read would otherwise leave no trace; one whose resource set
        // does not parse would be loaded in part (its materials first). Either changes nothing, after one
        // line; false when the load may go on.
        bool refusedProject(const qvMemory::String& path)
        {
            qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
            const qvCalverin::ProjectFiles files = qvCalverin::ProjectFiles::of(path);
            const qvMemory::String set = resources->getAbsoluteFromWorkingDir(files.resourceSet);
            const bool setExists = resources->checkFileExists(set);
            // Refused only when all three files are missing: a project with just a materials or a
            // scripts file goes on.
            if (!setExists && !resources->checkFileExists(resources->getAbsoluteFromWorkingDir(files.materials)) &&
                !resources->checkFileExists(resources->getAbsoluteFromWorkingDir(files.scripts)))
            {
                postLogLine(qvMemory::String("Could not load project '") + path + "': none of its files was found.");
                return true;
            }
            // Without a resource set there is nothing to parse, and the other files are still
            // worth loading.
            if (!setExists)
                return false;
            // This parse is a test only: its tree is dropped, and the loader is later given the
            // path, not the tree.
            const qvMemory::Buffer bytes = resources->loadFileIntoMemory(set, true);
            const qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(
                qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
            if (!parsed.failed && parsed.root.get() != nullptr)
                return false;
            postLogLine(qvMemory::String("Could not load project '") + path + "': its resource set file '" +
                        files.resourceSet + "' does not parse : " + parsed.message);
            return true;
        }
    }

    void LoadProjectMessage::executeForEngine()
    {
        // Checked before anything is touched, so a refused project leaves the engine's objects and
        // the incomplete marks as they were.
        if (refusedProject(m_path))
            return;
        // The queries hold this object's address, so it must outlive the load. It is made anew for
        // each load, which also starts its store of parsed mesh files empty.
        EditorLoadResourceDeclAugmentCallback hook;
        qvCalverin::ProjectLoadQuery query;
        query._filePath = m_path;
        // The one hook goes into three queries, as it implements the callback interfaces of the
        // project, the resource set and the scripts.
        query._augmentCallback = &hook;
        query._resourceSetQuery.setAugmentCallback(&hook);
        query._scriptsQuery._augmentCallback = &hook;
        qvCalverin::ProjectLoadResult result = qvCalverin::ProjectLoader::load(query);
        // Called for a whole load as well: the empty list then clears a mark left by an earlier
        // attempt.
        IncompleteProjects::markIncomplete(m_path, result._resourceSetResult.getUnreadFiles());

        qvGraphics::ResourceSetLoadResult& set = result._resourceSetResult;
        announceLoaded<BlendStateKind>(set.getBlendStates());
        announceLoaded<DepthStencilStateKind>(set.getDepthStencilStates());
        announceLoaded<RasterStateKind>(set.getRasterStates());
        announceLoaded<SamplerKind>(set.getSamplers());
        announceLoaded<BufferKind>(set.getBuffers());
        announceLoaded<ShaderProgramKind>(set.getPrograms());
        for (qvGraphics::Compositor* compositor : set.getCompositors())
        {
            // A new project erases the project's compositors as it erases the editor's own.
            CompositorEngineDataTracker::getInstance()->addCompositor(compositor);
            MessageOrchestrator::getInstance()->postToUi(
                new CreateCompositorMessage(KindMessageSupport::describe<CompositorKind>(compositor)));
            // Posted after the compositor's own create message.
            CompositorMessageInternals::postUsedResourcesToUi(compositor);
        }
        // A scene's root has no parent element; the call goes down to its children by itself.
        for (qvGraphics::Node* root : set.getScenes())
            ProjectLoadInternals::rebuildGraph(root, nullptr);
        ProjectLoadInternals::loadEditorSpecs(m_path);
    }
}
