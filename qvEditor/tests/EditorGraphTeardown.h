#pragma once

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/graph/GraphElementUiDataTracker.h>
#include <qvEditor/graph/GraphManager.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/picking/InteractionManager.h>

namespace qvEditorTests
{
    // The scene graph's, picking's and view drawing's singletons with the queues and the log, in the order a
    // tear-down needs: the graph's mirror before the graph, the queues after everything that posts to them.
    inline void killEditorGraphSingletons()
    {
        qvEditor::GraphElementUiDataTracker::kill();
        qvEditor::GraphManager::kill();
        qvEditor::InteractionManager::kill();
        qvEditor::EngineHandler::kill();
        qvEditor::MessageOrchestrator::kill();
        qvEditor::EditorLogger::kill();
    }
}
