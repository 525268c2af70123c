/*
 * Asks what to do with unsaved changes before a command throws them away, and runs the command's
 * continuation when the answer allows it. askBeforeDiscarding consults UnsavedChanges first, so no
 * question appears when there is nothing to lose. Otherwise ask() ties the three buttons to a
 * local answer, shows the window through EditorPopups and returns the answer once the pop-up has
 * ended. The window and its parts stay in the toolkit's component manager under fixed names and
 * are laid out once, while the button callbacks are set and cleared for each question.
 */
#include <qvEditor/window/UnsavedChangesQuestion.h>

#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/project/UnsavedChanges.h>
#include <qvEditor/window/EditorWindowNames.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        enum class ANSWER
        {
            // The value before a button is pressed. It remains when the pop-up ends another way,
            // and askBeforeDiscarding then treats it like CANCEL.
            NONE,
            SAVE,
            DISCARD,
            CANCEL
        };

        constexpr float WIDTH = 330.f;
        constexpr float HEIGHT = 70.f;
        constexpr float BUTTON_WIDTH = 80.f;
        constexpr float BUTTON_HEIGHT = 24.f;

        struct QuestionParts
        {
            qvWinUi::Component* window = nullptr;
            qvWinUi::Button* buttons[3] = {};
        };

        struct ButtonKind
        {
            // Appended to the window's name to give the button its own component name, so the
            // three suffixes must differ from each other and from "_TEXT".
            const char* suffix;
            const char* label;
            ANSWER answer;
        };

        // Left to right, as the buttons stand.
        constexpr ButtonKind BUTTONS[3] = {{"_SAVE", "Save", ANSWER::SAVE},
                                           {"_DISCARD", "Discard", ANSWER::DISCARD},
                                           {"_CANCEL", "Cancel", ANSWER::CANCEL}};

        qvWinUi::Component* questionPart(const std::string& name, qvWinUi::COMPONENT_TYPE type)
        {
            return uiComponents()->createOrRetrieve(name.c_str(), type);
        }

        // Built on first use (it counts as built once it has a child) and reused.
        QuestionParts questionWindow()
        {
            // The manager finds components by name, so a later call gets the same ones back. The
            // static_cast to Button holds because the buttons are requested here with the BUTTON
            // type.
            const std::string name(UNSAVED_CHANGES_WINDOW_NAME);
            QuestionParts parts;
            parts.window = questionPart(name, qvWinUi::WINDOW);
            for (int i = 0; i < 3; ++i)
                parts.buttons[i] =
                    static_cast<qvWinUi::Button*>(questionPart(name + BUTTONS[i].suffix, qvWinUi::BUTTON));
            // Tested after the buttons were fetched, because the caller needs their pointers on
            // this path too.
            if (parts.window->getChild(0) != nullptr)
                return parts;
            parts.window->setSize(WIDTH, HEIGHT);
            auto* text = static_cast<qvWinUi::Static*>(questionPart(name + "_TEXT", qvWinUi::STATIC));
            text->setParentComponent(parts.window, true);
            text->setAreaInParent(qvMaths::Rectangle(8.f, 6.f, WIDTH - 16.f, HEIGHT - BUTTON_HEIGHT - 14.f));
            text->setLabel("The scene has changes that were not saved.");
            for (int i = 0; i < 3; ++i)
            {
                parts.buttons[i]->setParentComponent(parts.window, true);
                // Counted from the right edge, with 6 units after each button: 330 - 3 * 86 = 72
                // for "Save", 158 for "Discard" and 244 for "Cancel", which ends at 324.
                const float x = WIDTH - float(3 - i) * (BUTTON_WIDTH + 6.f);
                parts.buttons[i]->setAreaInParent(
                    qvMaths::Rectangle(x, HEIGHT - BUTTON_HEIGHT - 6.f, BUTTON_WIDTH, BUTTON_HEIGHT));
                parts.buttons[i]->setLabel(BUTTONS[i].label);
            }
            return parts;
        }

        // Over the middle of the main window's top, where the user's eyes are after a menu command.
        qvWinUi::NotificationPositionDescriptor questionPosition()
        {
            qvWinUi::NotificationPositionDescriptor position;
            position.relativeTo = uiComponents()->get(MAIN_WINDOW_NAME);
            position.popupAnchor = qvWinUi::TOP;
            position.targetAnchor = qvWinUi::TOP;
            position.offset = qvMaths::Point(0.f, 120.f);
            return position;
        }

        ANSWER ask()
        {
            // The answer is read right after showCustom, so this relies on that call returning
            // when the pop-up is over and not before.
            const QuestionParts parts = questionWindow();
            ANSWER answer = ANSWER::NONE;
            qvWinUi::Component* window = parts.window;
            for (int i = 0; i < 3; ++i)
            {
                const ANSWER given = BUTTONS[i].answer;
                parts.buttons[i]->setButtonClickCallback([&answer, given, window](qvWinUi::Button*) {
                    answer = given;
                    // Hiding the shown window ends the pop-up.
                    window->setVisibility(false);
                });
            }
            qvWinUi::PopupCustomDescriptor popup;
            popup.component = window;
            popup.flag = true;
            EditorPopups::showCustom(questionPosition(), popup);
            // The callbacks hold this frame's answer: none may outlive it.
            for (qvWinUi::Button* button : parts.buttons)
                button->setButtonClickCallback({});
            return answer;
        }
    }

    void askBeforeDiscarding(std::function<void()> proceed)
    {
        if (!UnsavedChanges::has())
        {
            proceed();
            return;
        }
        switch (ask())
        {
        case ANSWER::DISCARD:
            proceed();
            return;
        case ANSWER::SAVE:
            // The continuation is captured by value because the save finishes later, after this
            // function and its parameter are gone. The changes are checked again at that point,
            // since reaching the callback does not prove that the project was written.
            ProjectInterfaceCallbacks::saveSceneThen([proceed]() {
                if (!UnsavedChanges::has())
                    proceed();
            });
            return;
        default:
            // "Cancel", or the pop-up closed without an answer.
            return;
        }
    }
}
