#pragma once

#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

namespace qvEditorTests
{
    // An engine view's native window as its panel makes it: a window of the renderer's UI system at the
    // screen's origin (client and screen coordinates meet), of the given client size.
    inline qvWinUi::Window* makeTestViewWindow(const qvMemory::StringView& name, float width, float height)
    {
        qvWinUi::ComponentManager* components = qvGraphics::MainSystem::getInstanceRef().getUiSystem()->getComponentManager();
        auto* window = static_cast<qvWinUi::Window*>(components->createOrRetrieve(name, qvWinUi::WINDOW));
        window->setAreaInParent(qvMaths::Rectangle(0.f, 0.f, width, height));
        return window;
    }
}
