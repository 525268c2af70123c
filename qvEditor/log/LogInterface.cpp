/*
 * Builds the log view and runs its command line. The creator makes the components under a unique
 * root name, and the constructor then links the root to its panel through the root's data pointer.
 * Button and key handlers keep only the root name and look up the edit box and the panel from it
 * on each event. A submitted command is logged, put into the panel's history and handed to the
 * interpreter. The arrow keys move the browse index through that same history.
 */
#include <qvEditor/log/LogInterface.h>

#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/scripts/CommandLineInterpreter.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <algorithm>
#include <string>

namespace qvEditor
{
    namespace
    {
        qvMemory::String suffixed(const qvMemory::StringView& rootName, const char* suffix)
        {
            // Child names are the root's name plus a suffix, so root "COMMAND_LINE_0" has its edit
            // box at "COMMAND_LINE_0_EDIT".
            return qvMemory::String(rootName) + suffix;
        }

        template <class T>
        T* find(const qvMemory::StringView& rootName, const char* suffix)
        {
            // The cast is unchecked: T must match the component type that createInterface() used
            // for this suffix.
            return static_cast<T*>(uiComponents()->get(suffixed(rootName, suffix)));
        }

        LogInterface* panelOf(const qvMemory::StringView& rootName)
        {
            qvWinUi::Component* root = uiComponents()->get(rootName);
            // The data pointer is the one set by the LogInterface constructor, so only names of
            // log view roots may be passed in.
            return root != nullptr ? static_cast<LogInterface*>(root->getData()) : nullptr;
        }

        void showEntry(const qvMemory::StringView& rootName, LogInterface* panel, size_t index)
        {
            // The index must be below the history's size, as it is used unchecked further down. It
            // is stored even when the edit box is not found.
            panel->setBrowseIndex(index);
            qvWinUi::EditBox* edit = find<qvWinUi::EditBox>(rootName, "_EDIT");
            if (edit == nullptr)
                return;
            const qvMemory::String& text = panel->getCommandHistory()[index];
            edit->setLabel(text);
            // Puts the caret behind the last character, so that typing carries on at the end of
            // the recalled command.
            edit->setCaretPosition(uint32_t(text.getSize()));
        }
    }

    LogInterface::LogInterface()
    {
        // The root has to be set first: addLine() finds the log window through the root's name,
        // and the replay of the history below depends on it.
        setRoot(LogInterfaceCreator::createInterface());
        EditorLogger* logger = EditorLogger::getInstance();
        logger->addListener(this);
        for (const qvMemory::String& line : logger->getHistory())
            addLine(line);
        // From here on panelOf() can get from the root's name to this panel, which the button and
        // key handlers need.
        getRoot()->setData(this);
        // The blank entry 0 must exist before any key is handled: submitCommand() writes to
        // front(), and browseOlder() subtracts one from the size.
        m_commandHistory.emplace_front();
    }

    LogInterface::~LogInterface()
    {
        if (EditorLogger* logger = EditorLogger::getInstanceIfExisting())
            logger->removeListener(this);
    }

    void LogInterface::registerCreator()
    {
        InterfaceCreators::registerCreator(INTERFACE_CONTAINER_TYPE_LOG_COMMAND_LINE,
                                           []() -> Interface* { return new LogInterface(); });
    }

    void LogInterface::addLine(const qvMemory::StringView& line)
    {
        if (qvWinUi::LogWin* log = find<qvWinUi::LogWin>(getRoot()->getComponentName(), "_LOG"))
            log->addLine(line);
    }

    qvWinUi::Component* LogInterfaceCreator::createInterface()
    {
        // The counter keeps the names of several open log views apart. With a shared name,
        // createOrRetrieve would be asked for the same components twice, and the handlers could
        // not tell the views apart.
        static unsigned int counter = 0;
        const qvMemory::String rootName(("COMMAND_LINE_" + std::to_string(counter++)).c_str());
        qvWinUi::ComponentManager* manager = uiComponents();

        qvWinUi::Component* root = manager->createOrRetrieve(rootName, qvWinUi::WINDOW);
        auto* grid = static_cast<qvWinUi::GridLayout*>(root->setLayout(qvWinUi::GRID));
        grid->setGridWidth(2);
        grid->setGridHeight(2);
        grid->setInternalBorderWidth(1.f);
        grid->setInternalBorderHeight(1.f);
        // Column 1 and row 1 have fixed sizes for the button and the command line. The log window
        // spans both columns of row 0.
        grid->setFixedSizeCol(1, 50.f);
        grid->setFixedSizeRow(1, 30.f);

        qvWinUi::Component* log = manager->createOrRetrieve(suffixed(rootName, "_LOG"), qvWinUi::LOG_WIN);
        grid->addComponent(log, 0, 0, 2, 1, false, true);

        auto* edit = static_cast<qvWinUi::EditBox*>(manager->createOrRetrieve(suffixed(rootName, "_EDIT"),
                                                                              qvWinUi::EDIT_BOX));
        edit->setPlaceHolder("Command");
        grid->addComponent(edit, 0, 1, 1, 1, false, true);

        qvWinUi::Component* launch = manager->createOrRetrieve(suffixed(rootName, "_LAUNCH"), qvWinUi::BUTTON);
        launch->setLabel("Launch");
        grid->addComponent(launch, 1, 1, 1, 1, false, true);

        // The handlers capture the name by value because they outlive this function. They cannot
        // capture the panel, which links itself to the root only after this function has returned.
        launch->setClickCallback([rootName](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
            if (click.pressed)
                LogInterfaceCallbacks::submitCommand(rootName);
        });
        edit->setKeyCallback([rootName](qvWinUi::Component*, const qvWinUi::KeyEventData& key) {
            LogInterfaceCallbacks::onEditKey(rootName, key);
        });
        return root;
    }

    void LogInterfaceCallbacks::submitCommand(const qvMemory::StringView& rootName)
    {
        qvWinUi::EditBox* edit = find<qvWinUi::EditBox>(rootName, "_EDIT");
        LogInterface* panel = panelOf(rootName);
        if (edit == nullptr || panel == nullptr)
            return;
        const qvMemory::String command(edit->getLabel());
        // An empty command is neither logged nor remembered, so Enter on an empty box does
        // nothing.
        if (command.empty())
            return;
        EditorLogger::getInstance()->log(command, "Editor");

        std::deque<qvMemory::String>& history = panel->getCommandHistory();
        // The command fills the blank front entry and a new blank goes before it: from ["", "a"],
        // submitting "b" gives ["", "b", "a"]. Repeated commands are stored again.
        history.front() = command;
        history.emplace_front();
        panel->setBrowseIndex(0);
        // The limit counts the blank entry too, so at 100 entries 99 commands are kept. At 101 the
        // oldest drops off the back.
        if (history.size() > LogInterface::COMMAND_HISTORY_SIZE)
            history.pop_back();
        edit->setLabel("");
        // Runs last, from a local copy of the text, when the history and the edit box are already
        // settled; nothing here touches the panel afterwards.
        CommandLineInterpreter::interpret(command);
    }

    void LogInterfaceCallbacks::onEditKey(const qvMemory::StringView& rootName, const qvWinUi::KeyEventData& key)
    {
        if (!key.pressed)
            return;
        switch (key.keyCode)
        {
        case KEY_ENTER:
            submitCommand(rootName);
            break;
        case KEY_ESCAPE:
            // Entry 0 is blank between submits, so Escape empties the box and brings browsing back
            // to the start.
            if (LogInterface* panel = panelOf(rootName))
                showEntry(rootName, panel, 0);
            break;
        case KEY_UP:
            browseOlder(rootName);
            break;
        case KEY_DOWN:
            browseNewer(rootName);
            break;
        default:
            break;
        }
    }

    void LogInterfaceCallbacks::browseOlder(const qvMemory::StringView& rootName)
    {
        LogInterface* panel = panelOf(rootName);
        if (panel == nullptr)
            return;
        const size_t count = panel->getCommandHistory().size();
        // The last valid index is the size minus one: with three entries browsing stops at 2, the
        // oldest command. The subtraction is unsigned and relies on the history never being empty.
        const size_t limit = std::min(count - 1, LogInterface::COMMAND_HISTORY_SIZE);
        if (panel->getBrowseIndex() < limit)
            showEntry(rootName, panel, panel->getBrowseIndex() + 1);
    }

    void LogInterfaceCallbacks::browseNewer(const qvMemory::StringView& rootName)
    {
        LogInterface* panel = panelOf(rootName);
        // Stops at entry 0; the test also keeps the unsigned index from wrapping below zero.
        if (panel != nullptr && panel->getBrowseIndex() > 0)
            showEntry(rootName, panel, panel->getBrowseIndex() - 1);
    }
}
