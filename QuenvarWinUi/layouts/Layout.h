#pragma once

#include <QuenvarWinUi/Enums.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarExport/Exportable.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarMemory/StringView.h>

#include <functional>

namespace qvWinUi
{
    class Component;
    class MainSystem;

    // Arranges the children of one component inside its layout area. Holds no component: components belong
    // to the component manager and are named by their names in descriptions.
    class QV_WINUI_API Layout : public qvExport::Exportable
    {
    public:
        explicit Layout(MainSystem* system) : _parentSystem(system) {}
        Layout(const Layout&) = delete;
        Layout& operator=(const Layout&) = delete;
        ~Layout() override = default;

        // "type", "parent", then "components" filled by exportComponentsNodeEntry.
        void exportClassToTree(qvExport::Node* node) override;
        // "parent" (when no parent yet), then "components".
        void importClassFromTree(qvExport::Node* node) override;
        virtual void setParentComponent(Component* parent) { _parentComponent = parent; }
        virtual void removeComponent(Component* component) = 0;
        virtual void exportComponentsNodeEntry(qvExport::Node*) {}
        virtual void processComponentsNodeEntry(qvExport::Node*) {}
        virtual void update() = 0;

        LAYOUT_TYPE getType() const { return _type; }
        Component* getParentComponent() const { return _parentComponent; }
        MainSystem* getParentSystem() const { return _parentSystem; }

    protected:
        void _log(const qvMemory::StringView& message, const qvMemory::StringView& source) const;
        // Shared by the description readers of the layout kinds: false (logged) when the entries are not an
        // array; the named component, or null (logged) when none has that name.
        bool _checkEntriesArray(qvExport::Node* node, const char* source) const;
        Component* _findEntryComponent(qvExport::Node* name, const char* source) const;
        // True (logged) when the component is the parent component or one of its ancestors: placing it would
        // make it its own descendant, and every update would recurse without end.
        bool _refusesAncestor(Component* component, const char* source) const;

        Component* _parentComponent = nullptr;
        MainSystem* _parentSystem;
        LAYOUT_TYPE _type = NO_LAYOUT;
    };

    // The draggable strip a grid puts on cell edges; the back-end provides its window. The owning layout
    // writes the fields directly after creating it.
    class QV_WINUI_API LayoutResizeHandle
    {
    public:
        LayoutResizeHandle() = default;
        LayoutResizeHandle(const LayoutResizeHandle&) = delete;
        LayoutResizeHandle& operator=(const LayoutResizeHandle&) = delete;
        virtual ~LayoutResizeHandle() = default;
        virtual bool isLoaded() = 0;
        virtual qvMaths::Rectangle getArea() = 0;
        virtual void setArea(const qvMaths::Rectangle& area) = 0;
        virtual void setVisibility(bool visible) = 0;
        virtual void load() = 0;
        virtual void unload() = 0;

        Layout* _layout = nullptr;
        void* _userData = nullptr;
        // true on the press of the left button on the handle, false on its release.
        std::function<void(LayoutResizeHandle*, bool)> _activationCallback;
        // The movement in pixels since the previous call, along the handle's axis only.
        std::function<void(LayoutResizeHandle*, float, float)> _moveCallback;
        bool _movesHorizontally = false;
    };
}
