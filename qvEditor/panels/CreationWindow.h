#pragma once

#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>

#include <memory>
#include <string>
#include <type_traits>

namespace qvEditor
{
    // The creation window of one resource kind, built with the kind's first panel and shared by all its
    // panels: a declaration file to load, chosen through the kind's file explorer, or a name to create.
    // The kind adds to what its messages need:
    //   using CreateMessage = ...;   LoadMessage = ...;   both made from a name or path (LoadMessage void
    //   when the kind has no declaration files)
    //   static constexpr bool EXPLORER_IN_CREATION_WINDOW;   the explorer's dialogs owned by the window
    //   static constexpr const char* CREATION_SUFFIX;   "BLEND_CREATION"
    //   static constexpr const char* CREATION_TITLE;    "Blend State Creation"
    //   static constexpr const char* EXPLORER_NAME;     "EDITOR_BLEND_EXPLO"
    //   static constexpr const char* FILTER_LABEL;      the declaration files' filter, as the explorer
    //   static constexpr const char* FILTER_EXTENSIONS; takes it
    template <class Kind>
    class CreationWindow
    {
    public:
        static constexpr float ABOVE_BUTTON = 32.f;

        // Builds and binds the window and the explorer once.
        static void ensureCreated()
        {
            if (get("EDITOR_VALIDATION_") != nullptr)
                return;
            CommonWindowInit::createValidationWindow(Kind::CREATION_SUFFIX, Kind::CREATION_TITLE);
            auto* explorer = static_cast<qvWinUi::FileExplorer*>(
                components()->createOrRetrieve(Kind::EXPLORER_NAME, qvWinUi::FILE_EXPLORER));
            if (Kind::EXPLORER_IN_CREATION_WINDOW)
                explorer->setParentComponent(get("EDITOR_VALIDATION_"), true);
            explorer->addFilter(Kind::FILTER_LABEL, Kind::FILTER_EXTENSIONS);
            explorer->setFollowSelfDir(true);
            if (qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstanceIfExisting())
                explorer->setCurrentDir(resources->getWorkingPathAbsolute());

            get("EDITOR_VALIDATION_LOAD_SEARCH_")->setClickCallback(onPress([] { search(); }));
            get("EDITOR_VALIDATION_LOAD_")->setClickCallback(onPress([] { load(); }));
            get("EDITOR_VALIDATION_CREATE_")->setClickCallback(onPress([] { create(); }));
            get("EDITOR_VALIDATION_NAME_EDIT_")->setKeyCallback(onEnter([] { create(); }));
            get("EDITOR_VALIDATION_LOAD_EDIT_")->setKeyCallback(onEnter([] { load(); }));
        }

        // The panel's add button: the window just above the button, with the name field focused.
        static void show(qvWinUi::Component* addButton)
        {
            ensureCreated();
            qvWinUi::Component* window = get("EDITOR_VALIDATION_");
            const qvMaths::Point at = addButton->getPositionInScreen();
            window->setPositionInScreen(qvMaths::Point(at.x, at.y - (window->getHeight() + ABOVE_BUTTON)));
            window->setVisibility(true);
            get("EDITOR_VALIDATION_NAME_EDIT_")->focusWindow();
        }

        static qvWinUi::Component* get(const char* prefix)
        {
            const std::string name = std::string(prefix) + Kind::CREATION_SUFFIX;
            return components()->get(qvMemory::StringView(name.data(), name.size()));
        }

        static void search()
        {
            auto* explorer = static_cast<qvWinUi::FileExplorer*>(components()->get(Kind::EXPLORER_NAME));
            const qvMemory::String path = explorer->showDialog(false);
            if (!path.empty())
                get("EDITOR_VALIDATION_LOAD_EDIT_")->setLabel(path);
        }

        // A kind whose LoadMessage is void loads no declaration files: its window's path only shows a choice.
        static void load()
        {
            if constexpr (!std::is_void_v<typename Kind::LoadMessage>)
            {
                const qvMemory::String path(get("EDITOR_VALIDATION_LOAD_EDIT_")->getLabel());
                if (path.empty())
                    return;
                MessageOrchestrator::getInstance()->postToEngine(new typename Kind::LoadMessage(path));
                close();
            }
        }

        static void create()
        {
            const qvMemory::String name(get("EDITOR_VALIDATION_NAME_EDIT_")->getLabel());
            if (name.empty())
                return;
            MessageOrchestrator::getInstance()->postToEngine(new typename Kind::CreateMessage(name));
            close();
        }

    private:
        static qvWinUi::ComponentManager* components()
        {
            return qvWinUi::MainSystem::getInstance()->getComponentManager();
        }

        static qvWinUi::ClickCallback onPress(void (*action)())
        {
            return [action](qvWinUi::Component*, const qvWinUi::ClickEventData& click) {
                if (click.pressed)
                    action();
            };
        }

        static qvWinUi::KeyCallback onEnter(void (*action)())
        {
            return [action](qvWinUi::Component*, const qvWinUi::KeyEventData& key) {
                if (key.pressed && key.keyCode == 13)
                    action();
            };
        }

        static void close()
        {
            get("EDITOR_VALIDATION_LOAD_EDIT_")->setLabel("");
            get("EDITOR_VALIDATION_NAME_EDIT_")->setLabel("");
            get("EDITOR_VALIDATION_")->setVisibility(false);
        }
    };
}
