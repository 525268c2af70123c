/*
 * Holds the UI system's windowing lock for the lifetime of one object, so that leaving the scope
 * by any path gives the turn back.
 */
#include <qvEditor/core/WindowingTurn.h>

#include <qvEditor/core/EngineHandler.h>

#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/WindowingLock.h>

namespace qvEditor
{
    WindowingTurn::WindowingTurn()
    {
        qvWinUi::MainSystem* ui = qvWinUi::MainSystem::getInstanceIfExisting();
        if (ui == nullptr)
            return;
        EngineHandler* handler = EngineHandler::getInstanceIfExisting();
        m_held = ui->getWindowingLock().acquireForFrame(
            [handler] { return handler != nullptr && handler->isQuitRequested(); });
        // Set only after a successful wait: with m_windowing null, the destructor releases
        // nothing.
        if (m_held)
            m_windowing = &ui->getWindowingLock();
    }

    WindowingTurn::~WindowingTurn()
    {
        if (m_windowing != nullptr)
            m_windowing->releaseForFrame();
    }
}
