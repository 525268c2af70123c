/*
 * Builds the picking side of an engine view and switches its gizmo nodes. Filling expands two node
 * templates with the view's name, loads them into a compositor of the view's own and keeps
 * pointers to the two nodes that are toggled later. The toggle reaches them through the engine
 * handler's records, so it affects only views whose record has been set there.
 */
#include <qvEditor/core/EngineWindowPickingData.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/picking/PickingCompositorTemplate.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>

namespace qvEditor
{
    namespace
    {
        // The loader's error texts, each a line of the editor log.
        template <class Result>
        bool reportFailures(const Result& result, const qvMemory::StringView& viewName)
        {
            // Errors are logged whatever the status is; the status alone decides the result, 0
            // being success.
            for (const qvMemory::String& error : result._errors)
                postLogLine(qvMemory::String("Picking nodes of view '") + viewName + "' : " + error);
            return result._status == 0;
        }
    }

    bool EngineWindowPickingData::fillPickingCompositor()
    {
        // The view name must be set before this call, since the compositor and the expanded
        // templates take their names from it: "MAIN" gives "MAIN_EDITOR_PICK".
        const qvMemory::String compositorName = viewName + PICKING_COMPOSITOR_SUFFIX;
        qvGraphics::CompositorManager* compositors = qvGraphics::CompositorManager::getInstance();
        pickingCompositor = compositors->createOrRetrieve(compositorName);
        if (pickingCompositor == nullptr)
        {
            postLogLine(qvMemory::String("Can't make the picking compositor '") + compositorName + "'.");
            return false;
        }
        // Hidden, because the graphics thread runs this compositor itself, through the picking
        // record, after the active one.
        pickingCompositor->setHidden(true);

        const qvGraphics::ContentLoadResult<qvGraphics::CompositorNode> picking =
            qvGraphics::ContentLoader::appendCompositorNodeFromSources(
                expandPickingTemplate(PICKING_NODES_TEMPLATE, viewName), pickingCompositor);
        const qvGraphics::ContentLoadResult<qvGraphics::CompositorNode> command =
            qvGraphics::ContentLoader::appendCompositorNodeFromSources(
                expandPickingTemplate(COMMAND_NODE_TEMPLATE, viewName), pickingCompositor);
        // Both results are stored before they are combined: joined directly with &&, a failure of
        // the first would keep the second's errors out of the log.
        const bool pickingMade = reportFailures(picking, viewName);
        const bool commandMade = reportFailures(command, viewName);
        // The gizmo node is taken by position, as the second object of the picking template, so
        // reordering that template's nodes changes which one is toggled. Fewer than two objects
        // give null.
        axisPickingNode = picking._objects.size() > 1 ? picking._objects[1] : nullptr;
        commandNode = !command._objects.empty() ? command._objects.front() : nullptr;
        // Neither drawn nor pickable until an entity is selected.
        if (axisPickingNode != nullptr)
            axisPickingNode->setActive(false);
        if (commandNode != nullptr)
            commandNode->setActive(false);
        // Clean loads are not enough: a template that loads but yields too few nodes also returns
        // false. A node that was found stays set even then.
        return pickingMade && commandMade && axisPickingNode != nullptr && commandNode != nullptr;
    }

    void setGizmoNodesActive(bool active)
    {
        EngineHandler* handler = EngineHandler::getInstance();
        for (size_t i = 0; i < handler->getWindowCount(); ++i)
        {
            EngineWindowPickingData* picking = handler->getPickingData(i);
            if (picking == nullptr)
                continue;
            // Tested one by one, as a failed fill may have left only one of the two.
            if (picking->axisPickingNode != nullptr)
                picking->axisPickingNode->setActive(active);
            if (picking->commandNode != nullptr)
                picking->commandNode->setActive(active);
        }
    }
}
