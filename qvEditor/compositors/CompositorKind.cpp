#include <qvEditor/compositors/CompositorKind.h>

#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/compositors/CompositorMessageInternals.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/startup/EditorEngineObjects.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>

namespace qvEditor
{
    qvGraphics::CompositorManager* CompositorKind::manager() { return qvGraphics::CompositorManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::Compositor> CompositorKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadCompositorDeclaration(path);
    }

    // Only the compositors the editor's own request made are erased with a new project.
    void CompositorKind::prepareCreated(qvGraphics::Compositor* compositor)
    {
        CompositorEngineDataTracker::getInstance()->addCompositor(compositor);
    }

    // The engine windows fall back on the editor's basic compositor when theirs goes, and the renderer
    // keeps its default one whatever is asked: erasing either would switch the windows onto a compositor
    // being destroyed, or drop from the panels one the renderer still has.
    bool CompositorKind::prepareErase(const qvMemory::StringView& name, qvGraphics::Compositor* compositor)
    {
        if (name == BASIC_COMPOSITOR_NAME || name == qvGraphics::CompositorManager::DEFAULT_COMPOSITOR)
        {
            postLogLine(qvMemory::String("Could not erase compositor '") + name +
                        "': the editor's views draw with it. Aborting.");
            return false;
        }
        CompositorEngineDataTracker* tracker = CompositorEngineDataTracker::getInstance();
        tracker->notifyErased(compositor);
        tracker->eraseCompositor(compositor);
        return true;
    }

    // What the compositor uses reaches the other panels before the compositor's own reply.
    void CompositorKind::prepareLoaded(qvGraphics::Compositor* compositor)
    {
        CompositorMessageInternals::postUsedResourcesToUi(compositor);
    }
}
