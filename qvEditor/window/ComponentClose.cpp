#include <qvEditor/window/ComponentClose.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/window/EditorConfig.h>
#include <qvEditor/window/EditorWindowNames.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditor
{
    bool onComponentClose(qvWinUi::Component* component)
    {
        if (component->getComponentName() != qvMemory::StringView(MAIN_WINDOW_NAME))
        {
            component->setVisibility(false);
            return true;
        }
        // The file is written with no engine work running: the graphics thread has ended first.
        EngineHandler* engine = EngineHandler::getInstance();
        engine->requestQuit();
        engine->waitForGraphicsThread();
        EditorConfig::save(CONFIG_FILE_NAME);
        qvWinUi::MainSystem::getInstance()->prepareForShutdown();
        return false;
    }
}
