#include <qvEditor/window/ComponentClose.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/window/EditorConfig.h>
#include <qvEditor/window/EditorWindowNames.h>
#include <qvEditor/window/UnsavedChangesQuestion.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditor
{
    namespace
    {
        void closeEditor(qvWinUi::Component* component)
        {
            // The file is written with no engine work running: the graphics thread has ended first.
            EngineHandler* engine = EngineHandler::getInstance();
            engine->requestQuit();
            engine->waitForGraphicsThread();
            EditorConfig::save(CONFIG_FILE_NAME);
            // The toolkit asks again when it destroys the window at the shut-down, after the containers and
            // the tabs have gone: written again then, the file would lose the layout it just kept. The window's
            // own callback answers before this one from now on.
            component->setCloseCallback([](qvWinUi::Component*) { return false; });
            qvWinUi::MainSystem::getInstance()->prepareForShutdown();
        }
    }

    bool onComponentClose(qvWinUi::Component* component)
    {
        if (component->getComponentName() != qvMemory::StringView(MAIN_WINDOW_NAME))
        {
            component->setVisibility(false);
            return true;
        }
        // The window stays: after a save the editor ends from the message loop, and after "Cancel" not at all.
        askBeforeDiscarding([component]() { closeEditor(component); });
        return false;
    }
}
