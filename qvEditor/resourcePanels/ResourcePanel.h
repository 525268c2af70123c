#pragma once

#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/CreationWindow.h>
#include <qvEditor/panels/DeleteConfirmation.h>
#include <qvEditor/panels/InterfaceCreators.h>
#include <qvEditor/panels/KindHooks.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/panels/TrackedInterface.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarMemory/String.h>
#include <QuenvarWinUi/Controls.h>

#include <cstdint>
#include <string>

namespace qvEditor
{
    // The panel side of a resource kind of the table. Panel supplies:
    //   using Kind = ...;   the data side (KindMessages)
    //   static qvWinUi::Component* buildComponents(const std::string& rootName);   the root, or null
    //   static void fillCombos(const qvMemory::StringView& rootName);
    //   static void bindFields(const qvMemory::String& rootName);   the kind's own components
    //   static void refresh(Kind::Description* shown or null, const qvMemory::StringView& rootName);
    // A panel holds no state: its components are found by the root's name and a suffix, and what is
    // selected is the list's selection, whose items carry the descriptions.

    // The panel as the tracker's listener: the list "<root>_LIST" follows the tracker, and the editing
    // components follow the selected description.
    template <class Panel>
    class ResourcePanel : public TrackedInterface<typename Panel::Kind>
    {
    public:
        using Kind = typename Panel::Kind;
        using Description = typename Kind::Description;

        qvMemory::StringView getTitle() override { return getInterfaceContainerTypeInfo(Kind::ROW.containerType).title; }

        void onAdded(Description* description) override
        {
            if (qvWinUi::ListBox* list = this->list())
                list->insertItem(description->name, description);
        }

        void onErased(Description* description) override
        {
            if (isSelected(description->name))
                Panel::refresh(nullptr, rootName());
            if (qvWinUi::ListBox* list = this->list())
                list->deleteItem(description->name);
        }

        void onRenamed(const qvMemory::StringView& oldName, Description* description) override
        {
            if (qvWinUi::ListBox* list = this->list())
                list->changeItemLabel(oldName, description->name);
            if (isSelected(description->name))
                Panel::refresh(description, rootName());
        }

        void onUpdated(Description* description) override
        {
            qvWinUi::ListBox::Item* selection = findPanelSelection(rootName());
            if (selection != nullptr && selection->getAttachedData() == description)
                Panel::refresh(description, rootName());
        }

        // The selection goes with the items, so the editing components show none.
        void onCleared() override
        {
            if (qvWinUi::ListBox* list = this->list())
                list->clearItems();
            Panel::refresh(nullptr, rootName());
        }

    protected:
        ResourcePanel() = default;

    private:
        qvMemory::StringView rootName() const { return this->getRoot()->getComponentName(); }
        qvWinUi::ListBox* list() const { return findPanelPart<qvWinUi::ListBox>(rootName(), "_LIST"); }

        bool isSelected(const qvMemory::StringView& name) const
        {
            qvWinUi::ListBox::Item* selection = findPanelSelection(rootName());
            return selection != nullptr && selection->getLabel() == name;
        }
    };

    // The callbacks every resource panel shares, each acting on the panel of the given root.
    template <class Panel>
    class ResourcePanelCallbacks
    {
    public:
        using Kind = typename Panel::Kind;
        using Description = typename Kind::Description;

        static void onListSelection(qvWinUi::ListBox* list, const qvMemory::StringView& rootName)
        {
            // The edits belong to the description shown until now.
            if constexpr (kindHooks::HasStoreEdits<Panel>::value)
                Panel::storeEdits(rootName);
            qvWinUi::ListBox::Item* selection = list != nullptr ? list->getCurrentSelection() : nullptr;
            Panel::refresh(selection != nullptr ? static_cast<Description*>(selection->getAttachedData()) : nullptr,
                           rootName);
        }

        // The creation window just above the button, its name edit focused.
        static void onAddButton(qvWinUi::Component* button) { CreationWindow<Kind>::show(button); }

        static void onDelButton(qvWinUi::Component* button, const qvMemory::StringView& rootName)
        {
            DeleteConfirmation<Kind>::onDeleteClicked(button, qvMemory::String(rootName) + "_LIST",
                                                      Kind::ROW.deletePrefix, Kind::ROW.deleteSuffix,
                                                      deleteQuestionAtRoot<Kind>());
        }

        // A name the tracker lists is refused here: the rename would replace the description the lists and
        // choosers point at.
        static void onNameButton(const qvMemory::StringView& rootName)
        {
            qvWinUi::ListBox::Item* selection = findPanelSelection(rootName);
            qvWinUi::Component* edit = findPanelPart(rootName, "_NAME_EDIT");
            if (selection == nullptr || edit == nullptr)
                return;
            const qvMemory::String oldName(selection->getLabel());
            const qvMemory::String newName(edit->getLabel());
            if (newName.empty())
                return;
            if (UiDataTracker<Kind>::getInstance()->find(newName) != nullptr)
            {
                EditorLogger::getInstance()->log(qvMemory::String("Could not rename ") + Kind::ROW.logWords + " '" +
                                                     oldName + "' to '" + newName + "': that name is taken.",
                                                 "Editor");
                return;
            }
            MessageOrchestrator::getInstance()->postToEngine(new typename Kind::RenameMessage(oldName, newName));
        }

        // The path as chosen: the dialog adds no extension.
        static void onSaveButton(const qvMemory::StringView& rootName)
        {
            qvWinUi::ListBox::Item* selection = findPanelSelection(rootName);
            auto* explorer = static_cast<qvWinUi::FileExplorer*>(
                qvWinUi::MainSystem::getInstance()->getComponentManager()->get(Kind::ROW.explorerName));
            if (selection == nullptr || explorer == nullptr)
                return;
            const qvMemory::String path = explorer->showDialog(true);
            if (path.empty())
                return;
            if constexpr (kindHooks::HasSaveRequest<Panel>::value)
            {
                if (Message* request = Panel::saveRequest(selection->getLabel(),
                                                          static_cast<Description*>(selection->getAttachedData()), path))
                    MessageOrchestrator::getInstance()->postToEngine(request);
            }
            else
                MessageOrchestrator::getInstance()->postToEngine(new typename Kind::SaveMessage(selection->getLabel(), path));
        }

        static void onCreateButton() { CreationWindow<Kind>::create(); }
        static void onLoadSearchButton() { CreationWindow<Kind>::search(); }
        static void onLoadButton() { CreationWindow<Kind>::load(); }

        // Posts the message made of the selection's name and the arguments; nothing without a selection.
        template <class Message, class... Arguments>
        static void postForSelection(const qvMemory::StringView& rootName, Arguments... arguments)
        {
            qvWinUi::ListBox::Item* selection = findPanelSelection(rootName);
            if (selection != nullptr)
                MessageOrchestrator::getInstance()->postToEngine(new Message(selection->getLabel(), arguments...));
        }
    };

    // Builds one panel's components: the root "<prefix><number>" from the kind's templates, the list's data
    // the root, the combo boxes filled and the callbacks bound. The number counts every panel of the kind
    // this run has made; closed panels do not give theirs back.
    template <class Panel>
    class ResourcePanelCreator
    {
    public:
        using Kind = typename Panel::Kind;
        using Callbacks = ResourcePanelCallbacks<Panel>;

        static qvWinUi::Component* createInterface()
        {
            const uint32_t number = s_instanceCounter++;
            const std::string rootName = std::string(Kind::ROW.basePrefix) + std::to_string(number);
            qvWinUi::Component* root = Panel::buildComponents(rootName);
            if (root == nullptr)
                return nullptr;
            const qvMemory::String name(rootName.c_str());
            if (auto* list = findPanelPart<qvWinUi::ListBox>(name, "_LIST"))
                list->setData(root);
            Panel::fillCombos(name);
            bindCallbacks(name);
            // A new UI system (a test's) lacks the shared window although the counter went on.
            if (s_instanceCounter == 1 || CreationWindow<Kind>::get("EDITOR_VALIDATION_") == nullptr)
                _createCommonInterface();
            return root;
        }

        // The creation window and the file explorer every panel of the kind shares.
        static void _createCommonInterface()
        {
            CreationWindow<Kind>::ensureCreated();
            if constexpr (kindHooks::HasCommonExtras<Panel>::value)
                Panel::createCommonExtras();
        }

        static void bindCallbacks(const qvMemory::String& rootName)
        {
            if (auto* list = findPanelPart<qvWinUi::ListBox>(rootName, "_LIST"))
                list->setSelectionCallback(
                    [rootName](qvWinUi::ListBox* changed) { Callbacks::onListSelection(changed, rootName); });
            onPress(rootName, "_ADD", [](qvWinUi::Component* button, const qvMemory::StringView&) {
                Callbacks::onAddButton(button);
            });
            onPress(rootName, "_DEL", &Callbacks::onDelButton);
            onPress(rootName, Kind::ROW.renameSuffix, [](qvWinUi::Component*, const qvMemory::StringView& root) {
                Callbacks::onNameButton(root);
            });
            if constexpr (Kind::ROW.saveBound)
                onPress(rootName, Kind::ROW.saveSuffix, [](qvWinUi::Component*, const qvMemory::StringView& root) {
                    Callbacks::onSaveButton(root);
                });
            // A save button that cannot save is shown greyed: pressed, it would do nothing without a word.
            else if (qvWinUi::Component* save = findPanelPart<qvWinUi::Component>(rootName, Kind::ROW.saveSuffix))
                save->setEnabled(false);
            Panel::bindFields(rootName);
        }

        // A run starts its numbering at 0; a new UI system in the same process (tests) starts it again.
        static void resetInstanceCounter() { s_instanceCounter = 0; }
        static uint32_t getInstanceCounter() { return s_instanceCounter; }

        // The containers' kind of the table row shows this panel.
        template <class Interface>
        static void registerPanel()
        {
            InterfaceCreators::registerCreator(Kind::ROW.containerType,
                                               &createTrackedInterface<Interface, ResourcePanelCreator, Kind>);
        }

    private:
        using Action = void (*)(qvWinUi::Component*, const qvMemory::StringView&);

        static void onPress(const qvMemory::String& rootName, const char* suffix, Action action)
        {
            qvWinUi::Component* button = findPanelPart(rootName, suffix);
            if (button != nullptr)
                button->setClickCallback([rootName, action](qvWinUi::Component* pressed, const qvWinUi::ClickEventData& click) {
                    if (click.pressed)
                        action(pressed, rootName);
                });
        }

        static inline uint32_t s_instanceCounter = 0;
    };

    // What most kinds' Panel shares: the kind, no combo box of its own to fill (a kind that has some declares
    // fillCombos), and the refresh of its callbacks class, which edits the same components.
    template <class K, class Callbacks>
    struct KindPanelBase
    {
        using Kind = K;

        static void fillCombos(const qvMemory::StringView&) {}
        static void refresh(typename K::Description* shown, const qvMemory::StringView& rootName)
        {
            Callbacks::refresh(shown, rootName);
        }
    };

    // The classes a kind's panel is known by, over its Panel, for a kind that needs nothing more of them: the
    // panel registered as the containers' kind, its creator with the layout text (TEMPLATE, which the kind
    // specialises with its text), and the binding of the creator's callbacks by root name.
    template <class Panel>
    class KindInterface : public ResourcePanel<Panel>
    {
    public:
        static void registerCreator() { ResourcePanelCreator<Panel>::template registerPanel<KindInterface>(); }
    };

    template <class Panel>
    class KindInterfaceCreator : public ResourcePanelCreator<Panel>
    {
    public:
        static const char* const TEMPLATE;
    };

    template <class Creator>
    class KindInterfaceCreatorInternals
    {
    public:
        static void bindCallbacks(const qvMemory::StringView& rootName)
        {
            Creator::bindCallbacks(qvMemory::String(rootName));
        }
    };
}
