/*
 * Declares four item-based controls on top of Component. ComboBox and ListBox hold their data
 * here, own the objects they hand out as raw pointers, and can be overridden by a back-end that
 * adds display. ContextMenu and ToolBar leave item storage to derived classes and keep one setting
 * each. Callers get items from the insert or add methods and must drop those pointers once the
 * item is deleted or the control is cleared or destroyed.
 */
#pragma once

#include <QuenvarWinUi/Component.h>

#include <functional>
#include <map>
#include <string>
#include <unordered_map>

namespace qvWinUi
{
    // Entries keyed by label (byte-wise order) and by an optional user-data pointer.
    class QV_WINUI_API ComboBox : public Component
    {
    public:
        // Created by insertEntry and freed by its box, so a pointer to it is good until
        // deleteEntry, clearEntries or the box's destruction.
        class QV_WINUI_API Entry
        {
        public:
            qvMemory::StringView getLabel() const { return _label; }
            // Changes the text alone. The box goes on finding the entry under the label it was
            // inserted with, because the map key is a separate copy.
            void setLabel(const qvMemory::StringView& label) { _label = label; }
            void* getAttachedData() const { return _attachedData; }
            // Does not touch the box's lookup by pointer; setEntryData updates both.
            void setAttachedData(void* data) { _attachedData = data; }

        private:
            qvMemory::String _label;
            // Belongs to the caller and is never freed here.
            void* _attachedData = nullptr;
        };
        using SelectionCallback = std::function<void(ComboBox*)>;

        // The type tag is a member of Component, so it is assigned in the body and not in the
        // initializer list.
        explicit ComboBox(MainSystem* system) : Component(system) { _componentType = COMBO_BOX; }
        ~ComboBox() override;
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;

        Entry* getEntryPerLabel(const qvMemory::StringView& label) const;
        Entry* getEntryPerData(void* data) const;
        uint32_t getEntryCount() const { return uint32_t(_entriesByLabel.size()); }
        SelectionCallback getSelectionCallback() const { return _selectionCallback; }
        void setSelectionCallback(SelectionCallback callback) { _selectionCallback = std::move(callback); }
        // An unknown label yields null, which setSelectedEntry ignores, so the former selection
        // stays.
        void setSelectedEntryPerLabel(const qvMemory::StringView& label) { setSelectedEntry(getEntryPerLabel(label)); }
        void setSelectedEntryPerData(void* data) { setSelectedEntry(getEntryPerData(data)); }
        void setEntryData(const qvMemory::StringView& label, void* data);

        virtual Entry* getCurrentSelection() { return _currentSelection; }
        // Null changes nothing.
        virtual void setSelectedEntry(Entry* entry);
        // Returns the entry already filed if the label is taken, so the result is not necessarily
        // new.
        virtual Entry* insertEntry(const qvMemory::StringView& label, void* data);
        // The deleted entry's user data.
        virtual void* deleteEntry(const qvMemory::StringView& label);
        virtual void clearEntries();

    protected:
        // The owning map: an entry lives as long as it is filed here.
        std::map<std::string, Entry*> _entriesByLabel;
        // A lookup aid that owns nothing. It can be smaller than the label map, since entries may
        // have no pointer or share one.
        std::map<void*, Entry*> _entriesByData;
        // Null or one of the entries in the label map; whatever frees an entry has to keep this
        // true.
        Entry* _currentSelection = nullptr;
        SelectionCallback _selectionCallback;
    };

    // Items sorted by label, so that a position in that order serves as an index. Unlike combo box
    // entries, they can be renamed through the list.
    class QV_WINUI_API ListBox : public Component
    {
    public:
        // Has no public label setter: a rename goes through changeItemLabel, which keeps the map
        // key and the stored text equal.
        class QV_WINUI_API Item
        {
        public:
            ListBox* getParentList() const { return _parentList; }
            void setParentList(ListBox* list) { _parentList = list; }
            qvMemory::StringView getLabel() const { return _label; }
            void* getAttachedData() const { return _attachedData; }
            // Sets the pointer on the item only; changeItemData also refiles it for
            // getItemFromData.
            void setAttachedData(void* data) { _attachedData = data; }

        private:
            // Lets the list write the label and the pointer directly while it updates its maps.
            friend class ListBox;
            ListBox* _parentList = nullptr;
            qvMemory::String _label;
            void* _attachedData = nullptr;
        };
        using SelectionCallback = std::function<void(ListBox*)>;

        explicit ListBox(MainSystem* system) : Component(system) { _componentType = LIST_BOX; }
        ~ListBox() override;
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;

        Item* getItemFromLabel(const qvMemory::StringView& label) const;
        Item* getItemFromData(void* data) const;
        // In label order.
        Item* getItemFromIndex(uint32_t index) const;
        uint32_t getItemCount() const { return uint32_t(_itemsByLabel.size()); }
        void changeItemData(const qvMemory::StringView& label, void* data);
        // False if no item is filed under the pointer; the selection then stays as it was.
        bool setSelectedData(void* data);
        SelectionCallback getSelectionCallback() const { return _selectionCallback; }
        void setSelectionCallback(SelectionCallback callback) { _selectionCallback = std::move(callback); }

        virtual Item* getCurrentSelection() { return _currentSelection; }
        // -1 without selection.
        virtual int32_t getCurrentSelectionIndex();
        virtual Item* insertItem(const qvMemory::StringView& label, void* data);
        virtual void* deleteItem(const qvMemory::StringView& label);
        // Does nothing if the old label is unknown or the new one belongs to another item.
        virtual void changeItemLabel(const qvMemory::StringView& oldLabel, const qvMemory::StringView& newLabel);
        virtual bool setSelected(const qvMemory::StringView& label);
        // False also when the item is already selected, which setSelected reports as true.
        virtual bool setSelectedIndex(uint32_t index);
        virtual void clearItems();

    protected:
        // Owns the items. Its sort order defines the index, so replacing it with an unordered map
        // would break the index methods.
        std::map<std::string, Item*> _itemsByLabel;
        // Used for lookups only, so it needs no order.
        std::unordered_map<void*, Item*> _itemsByData;
        Item* _currentSelection = nullptr;
        SelectionCallback _selectionCallback;
    };

    // Items live in the back-end. Neither written to nor read from descriptions.
    class QV_WINUI_API ContextMenu : public Component
    {
    public:
        class QV_WINUI_API Item
        {
        public:
            // Lets a derived item be deleted through a pointer to this base.
            virtual ~Item() = default;
            virtual qvMemory::StringView getLabel() = 0;
            virtual std::function<void()> getCallback() = 0;
        };

        explicit ContextMenu(MainSystem* system) : Component(system) { _componentType = CONTEXT_MENU; }
        // Does not call the Component version, so the members common to components are left out as
        // well.
        void exportClassToTree(qvExport::Node*) override {}
        void importClassFromTree(qvExport::Node*) override {}
        // Only records the choice; a new size comes from a separate call to computeAutomaticSize.
        void setAutomaticSizing(bool automatic) { _automaticSizing = automatic; }
        bool getAutomaticSizing() const { return _automaticSizing; }

        // A separator is a null item.
        virtual Item* getItem(uint32_t index) = 0;
        virtual uint32_t getItemCount() = 0;
        virtual Item* addItem(const qvMemory::StringView& label, std::function<void()> callback) = 0;
        // Since separators show up as null items, a loop over getItem has to test each result
        // before using it.
        virtual void addSeparator() = 0;
        virtual void clearItems() = 0;
        virtual void popup() = 0;
        virtual void computeAutomaticSize() = 0;

    protected:
        bool _automaticSizing = true;
    };

    // A row of labelled items, each with a callback and access to a context menu. Storage and
    // sizing are left to the derived class.
    class QV_WINUI_API ToolBar : public Component
    {
    public:
        class QV_WINUI_API Item
        {
        public:
            virtual ~Item() = default;
            virtual qvMemory::StringView getLabel() = 0;
            virtual std::function<void()> getCallback() = 0;
            virtual ContextMenu* getContextMenu() = 0;
        };

        explicit ToolBar(MainSystem* system) : Component(system) { _componentType = TOOL_BAR; }
        // Stores the origin without laying the items out again.
        void setItemOrigin(ALIGNMENT origin) { _itemOrigin = origin; }
        ALIGNMENT getItemOrigin() const { return _itemOrigin; }

        virtual Item* getItem(uint32_t index) = 0;
        virtual uint32_t getItemCount() = 0;
        virtual Item* addItem(const qvMemory::StringView& label, std::function<void()> callback) = 0;
        virtual void clearItems() = 0;
        virtual void computeAutomaticSize() = 0;

    protected:
        ALIGNMENT _itemOrigin = ALIGNMENT::TOP_LEFT;
    };
}
