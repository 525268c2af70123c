#pragma once

#include <QuenvarWinUi/Component.h>

#include <functional>
#include <unordered_set>
#include <vector>

namespace qvWinUi
{
    class Image;

    // A tree of labelled items. The tree owns every item; items are made by the back-end's createItem so
    // that it can attach its own state.
    class QV_WINUI_API TreeView : public Component
    {
    public:
        class QV_WINUI_API Item
        {
        public:
            Item() = default;
            Item(const Item&) = delete;
            Item& operator=(const Item&) = delete;
            // Children lose their parent item; they are not destroyed.
            virtual ~Item();
            // A changed value is stored and the tree redrawn.
            virtual void setCollapsed(bool collapsed);

            Item* addChild(Item* child);
            Item* getChild(uint32_t index) const { return index < children.size() ? children[index] : nullptr; }
            uint32_t getChildCount() const { return uint32_t(children.size()); }
            bool isParent() const { return !children.empty(); }
            void disavowChild(Item* child);
            void setText(const qvMemory::StringView& label);
            qvMemory::StringView getText() const { return text; }
            // The back-end also follows the image, to drop it when the image goes.
            virtual void setIcon(Image* image);
            Image* getIcon() const { return icon; }
            void setAttachedData(void* data) { attachedData = data; }
            void* getAttachedData() const { return attachedData; }
            bool getCollapsed() const { return collapsed; }
            void setParentTree(TreeView* tree) { parentTree = tree; }
            TreeView* getParentTree() const { return parentTree; }
            // Takes the parent's collapsed state.
            void setParentItem(Item* parent);
            Item* getParentItem() const { return parentItem; }

        protected:
            friend class TreeView;
            std::vector<Item*> children;
            qvMemory::String text = "Item";
            Image* icon = nullptr;
            TreeView* parentTree = nullptr;
            Item* parentItem = nullptr;
            void* attachedData = nullptr;
            bool collapsed = false;
        };
        using SelectionCallback = std::function<void(TreeView*)>;

        explicit TreeView(MainSystem* system) : Component(system) { _componentType = TREE_VIEW; }
        ~TreeView() override;
        void exportIntrospection(qvExport::Node* node) override;

        Item* getItemFromData(void* data) const;
        uint32_t getItemCount() const { return uint32_t(_items.size()); }
        Item* getItem(uint32_t index) const { return index < _items.size() ? _items[index] : nullptr; }
        bool getSelectOnRightClick() const { return _selectOnRightClick; }
        void setSelectionOnRightClick(bool select) { _selectOnRightClick = select; }
        SelectionCallback getSelectionCallback() const { return _selectionCallback; }
        void setSelectionCallback(SelectionCallback callback) { _selectionCallback = std::move(callback); }
        // The root items only.
        void collapseAll(bool collapsed);
        void selectItemFromItsData(void* data) { setSelectedItem(getItemFromData(data)); }
        void selectItemFromAbsoluteCursor(const qvMaths::Point& point)
        {
            setSelectedItem(getItemAtAbsolutePosition(point));
        }
        void selectItemFromRelativeCursor(const qvMaths::Point& point)
        {
            setSelectedItem(getItemAtRelativePosition(point));
        }

        virtual Item* createItem() = 0;
        virtual Item* getSelectedItem() = 0;
        virtual Item* getItemAtAbsolutePosition(const qvMaths::Point& point) = 0;
        virtual Item* getItemAtRelativePosition(const qvMaths::Point& point) = 0;
        virtual Item* insertItem(const qvMemory::StringView& label, void* data, Item* parent);
        virtual void deleteItem(Item* item, bool keepChildren);
        virtual void changeItemLabel(Item* item, const qvMemory::StringView& label);
        virtual void clearItems();
        virtual void setSelectedItem(Item* item) = 0;

    protected:
        bool holdsItem(Item* item) const { return _itemSet.count(item) != 0; }

        // In insertion order, for the roots' order and getItem; the set answers membership without a walk.
        std::vector<Item*> _items;
        std::unordered_set<Item*> _itemSet;
        SelectionCallback _selectionCallback;
        bool _selectOnRightClick = true;
    };
}
