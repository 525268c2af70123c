#pragma once

#include <qvEditor/viewport/EngineWindowInterface.h>

#include <QuenvarMaths/Rectangle.h>
#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditorTests
{
    // An engine view's native window as its panel makes it: the view's "_ENGINE" window in the process-wide UI
    // system (started when the test has not), at the screen's origin (client and screen coordinates meet), of
    // the given client size. A fixture that uses it ends that UI system with endTestViewWindows once the
    // renderer has shut down.
    inline qvWinUi::Window* makeTestViewWindow(const qvMemory::StringView& viewName, float width, float height)
    {
        qvWinUi::MainSystem* ui = qvWinUi::MainSystem::getInstance();
        if (!ui->isInitialized() && !ui->initialize())
            return nullptr;
        qvWinUi::Window* window = qvEditor::EngineWindowInterfaceCreator::createViewWindow(viewName);
        window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, width, height));
        return window;
    }

    inline void endTestViewWindows() { qvWinUi::MainSystem::kill(); }
}
