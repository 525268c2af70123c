/*
 * Connects the controls of a compositor panel to the pass callbacks. A table of name suffixes and
 * callbacks is built from the kind list and the setting rows; bindCallbacks then looks up every
 * component and binds those that exist with the expected type. The callbacks are static, so the
 * base name captured at binding is what tells them which panel was clicked.
 */
#include <qvEditor/compositors/passes/CompositorPassInterfaceCreator.h>

#include <qvEditor/compositors/passes/PassSettingRows.h>
#include <qvEditor/compositors/passes/PassWindowKinds.h>
#include <qvEditor/log/EditorLogger.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <vector>

namespace qvEditor
{
    namespace
    {
        // One control to bind. A non-null onCheck marks it as a check box; otherwise it is taken
        // for a button and onClick is used.
        struct PassInterfaceBinding
        {
            const char* suffix;
            CompositorPassInterfaceCallbacks::CheckEntry onCheck;
            CompositorPassInterfaceCallbacks::ButtonEntry onClick;
        };

        // The seven kind boxes, then every setting's trigger.
        std::vector<PassInterfaceBinding> bindings()
        {
            std::vector<PassInterfaceBinding> all;
            // The kind boxes share one callback, which tells them apart by the user data of the
            // clicked box.
            for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
                all.push_back({kind.check, &CompositorPassInterfaceCallbacks::passTypeCheckCall, nullptr});
            for (const PassSettingRow& row : passSettingRows())
                all.push_back({row.trigger, row.onCheck, row.onClick});
            return all;
        }
    }

    void CompositorPassInterfaceCreator::bindCallbacks(const qvMemory::String& baseName)
    {
        qvWinUi::MainSystem* system = qvWinUi::MainSystem::getInstanceIfExisting();
        qvWinUi::ComponentManager* manager = system != nullptr ? system->getComponentManager() : nullptr;
        // Without a running UI system nothing is bound, and nothing is logged either.
        if (manager == nullptr)
            return;
        const std::vector<PassInterfaceBinding> table = bindings();
        std::vector<qvWinUi::Component*> found;
        // Null answers are stored too, so that found[at] always belongs to table[at].
        for (const PassInterfaceBinding& binding : table)
            found.push_back(manager->get(baseName + binding.suffix));
        for (size_t at = 0; at < table.size(); ++at)
        {
            const PassInterfaceBinding& binding = table[at];
            // A hand-edited description may lack the component or give it another type.
            const qvWinUi::COMPONENT_TYPE expected = binding.onCheck != nullptr ? qvWinUi::CHECK_BOX : qvWinUi::BUTTON;
            // The type has to be tested before the static_casts below, which check nothing
            // themselves.
            if (found[at] == nullptr || found[at]->getComponentType() != expected)
            {
                EditorLogger::getInstance()->log(qvMemory::String("The compositor panel has no ") +
                                                     (expected == qvWinUi::CHECK_BOX ? "check box '" : "button '") +
                                                     baseName + binding.suffix + "': its callback is not bound.",
                                                 "Editor");
                continue;
            }
            // The lambdas copy the base name because the parameter is a reference and they outlive
            // this call. They also drop the bool the entry returns.
            if (binding.onCheck != nullptr)
                static_cast<qvWinUi::CheckBox*>(found[at])->setCheckCallback(
                    [baseName, entry = binding.onCheck](qvWinUi::CheckBox* check) { entry(check, baseName); });
            else
                static_cast<qvWinUi::Button*>(found[at])->setButtonClickCallback(
                    [baseName, entry = binding.onClick](qvWinUi::Button* button) { entry(button, baseName); });
        }
    }
}
