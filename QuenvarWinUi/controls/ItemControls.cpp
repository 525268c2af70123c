/*
 * Keeps the entries of a combo box and the items of a list box. A map from label to pointer owns
 * each object, and a second map from user pointer to object serves lookups by data. Inserting
 * files an object in the label map and, if it has a pointer, in the data map too; deleting must
 * undo both and deal with the selection before the object is freed. Export writes the labels
 * alone, and import feeds them back through the virtual insert methods with null data. No method
 * here calls the selection callback itself.
 */
#include <QuenvarWinUi/controls/ItemControls.h>

#include <QuenvarWinUi/DescriptionKeys.h>

namespace qvWinUi
{
    namespace
    {
        // Copies the bytes into a string the map can own, so a key does not depend on the caller's
        // buffer. Passing the size keeps a label intact that has no terminator or holds a zero
        // byte.
        std::string key(const qvMemory::StringView& label) { return std::string(label.getData(), label.getSize()); }

        // A template because the two label maps hold different pointer types. User pointers are
        // left out, as they mean nothing outside the running process.
        template <class Map>
        void writeLabels(qvExport::Node* node, const Map& byLabel)
        {
            // An empty control gets no "entries" member rather than an empty array.
            if (byLabel.empty())
                return;
            qvExport::Node* entries = node->addMember("entries");
            // The map's byte-wise order becomes the array order, so "Zoo" is written before
            // "apple".
            for (const auto& entry : byLabel)
                entries->addElement()->setAsString(qvMemory::StringView(entry.first.data(), entry.first.size()));
        }

        template <class Insert>
        void readLabels(qvExport::Node* node, Insert insert)
        {
            qvExport::Node* entries = readArray(node, "entries");
            if (entries == nullptr)
                return;
            // An element for which the string lookup yields null is skipped, and the rest are
            // still read.
            for (unsigned int i = 0; i < entries->getArraySize(); ++i)
                if (qvExport::Node* label = entries->getArrayElement(i, qvExport::NODE_VALUE_TYPE_STRING))
                    insert(label->getValueAsString());
        }
    }

    // A virtual call in a destructor does not reach an override in a derived class, so this runs
    // ComboBox's own clearEntries.
    ComboBox::~ComboBox() { clearEntries(); }

    void ComboBox::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        writeLabels(node, _entriesByLabel);
    }

    void ComboBox::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        // Adds to what the box already holds: a label that exists keeps its entry and pointer. If
        // the box was empty, insertEntry makes the first label read the selection.
        readLabels(node, [this](const qvMemory::StringView& label) { insertEntry(label, nullptr); });
    }

    ComboBox::Entry* ComboBox::getEntryPerLabel(const qvMemory::StringView& label) const
    {
        const auto found = _entriesByLabel.find(key(label));
        return found != _entriesByLabel.end() ? found->second : nullptr;
    }

    // A pointer leads to one entry. If "a" and then "b" are inserted with the same pointer, the
    // later filing wins and this returns "b", although "a" still carries the pointer.
    ComboBox::Entry* ComboBox::getEntryPerData(void* data) const
    {
        const auto found = _entriesByData.find(data);
        return found != _entriesByData.end() ? found->second : nullptr;
    }

    // An unknown label changes nothing. The old filing goes before the new one is made, so setting
    // the pointer an entry already has leaves it filed; the other way round, it would be lost.
    void ComboBox::setEntryData(const qvMemory::StringView& label, void* data)
    {
        Entry* entry = getEntryPerLabel(label);
        if (entry == nullptr)
            return;
        if (entry->getAttachedData() != nullptr)
            _entriesByData.erase(entry->getAttachedData());
        _entriesByData[data] = entry;
        entry->setAttachedData(data);
    }

    // The pointer is stored as given, so it has to belong to this box.
    void ComboBox::setSelectedEntry(Entry* entry)
    {
        if (entry != nullptr)
            _currentSelection = entry;
    }

    // Labels are unique: for one already present, the existing entry comes back unchanged and the
    // data argument is ignored. A new entry belongs to the box until deleteEntry or clearEntries
    // frees it.
    ComboBox::Entry* ComboBox::insertEntry(const qvMemory::StringView& label, void* data)
    {
        if (Entry* existing = getEntryPerLabel(label))
            return existing;
        Entry* entry = new Entry();
        entry->setLabel(label);
        entry->setAttachedData(data);
        _entriesByLabel[key(label)] = entry;
        if (data != nullptr)
            _entriesByData[data] = entry;
        // A size of one after the insertion means the box was empty before, so a box filled from
        // empty starts with a selection.
        if (_entriesByLabel.size() == 1)
            _currentSelection = entry;
        return entry;
    }

    // Hands the user pointer back because the box does not own it. Null can mean an unknown label
    // or an entry without data.
    void* ComboBox::deleteEntry(const qvMemory::StringView& label)
    {
        const auto found = _entriesByLabel.find(key(label));
        if (found == _entriesByLabel.end())
            return nullptr;
        Entry* entry = found->second;
        // Matters when the last entry goes: nothing replaces the selection then, and it would
        // point at freed memory.
        if (entry == _currentSelection)
            _currentSelection = nullptr;
        void* data = entry->getAttachedData();
        _entriesByLabel.erase(found);
        // Only the entry's own filing: another entry may have taken the pointer over since.
        const auto byData = _entriesByData.find(data);
        if (byData != _entriesByData.end() && byData->second == entry)
            _entriesByData.erase(byData);
        delete entry;
        if (!_entriesByLabel.empty())
            _currentSelection = _entriesByLabel.begin()->second;
        return data;
    }

    // Frees through the label map, which holds each inserted entry. The data map lacks entries
    // inserted without a pointer, and those would leak.
    void ComboBox::clearEntries()
    {
        for (auto& entry : _entriesByLabel)
            delete entry.second;
        _entriesByLabel.clear();
        _entriesByData.clear();
        _currentSelection = nullptr;
    }

    ListBox::~ListBox() { clearItems(); }

    void ListBox::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        writeLabels(node, _itemsByLabel);
    }

    void ListBox::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        // The virtual insertItem runs once for each label, so an override sees imported items like
        // any others. Labels already in the list are left as they are.
        readLabels(node, [this](const qvMemory::StringView& label) { insertItem(label, nullptr); });
    }

    ListBox::Item* ListBox::getItemFromLabel(const qvMemory::StringView& label) const
    {
        const auto found = _itemsByLabel.find(key(label));
        return found != _itemsByLabel.end() ? found->second : nullptr;
    }

    ListBox::Item* ListBox::getItemFromData(void* data) const
    {
        const auto found = _itemsByData.find(data);
        return found != _itemsByData.end() ? found->second : nullptr;
    }

    // Walks the map from its start, so the cost grows with the index. With items inserted as "b",
    // "a", "c", index 0 is "a"; a later insertion, deletion or rename can shift the positions.
    ListBox::Item* ListBox::getItemFromIndex(uint32_t index) const
    {
        if (index >= _itemsByLabel.size())
            return nullptr;
        auto it = _itemsByLabel.begin();
        std::advance(it, index);
        return it->second;
    }

    void ListBox::changeItemData(const qvMemory::StringView& label, void* data)
    {
        Item* item = getItemFromLabel(label);
        if (item == nullptr)
            return;
        if (item->_attachedData != nullptr)
            _itemsByData.erase(item->_attachedData);
        // Null is not filed, so items without data do not compete for one key.
        if (data != nullptr)
            _itemsByData[data] = item;
        item->_attachedData = data;
    }

    // Selects by way of the label so that an override of setSelected also handles this path.
    bool ListBox::setSelectedData(void* data)
    {
        Item* item = getItemFromData(data);
        if (item == nullptr)
            return false;
        return setSelected(item->getLabel());
    }

    // Counts along the same label order as getItemFromIndex, so the result can be passed back to
    // it while the list is unchanged.
    int32_t ListBox::getCurrentSelectionIndex()
    {
        if (_currentSelection == nullptr)
            return -1;
        int32_t index = 0;
        for (const auto& entry : _itemsByLabel)
        {
            if (entry.second == _currentSelection)
                return index;
            ++index;
        }
        return -1;
    }

    // An existing label returns its item untouched and skips onSized. Unlike a combo box, the list
    // selects nothing on insertion.
    ListBox::Item* ListBox::insertItem(const qvMemory::StringView& label, void* data)
    {
        if (Item* existing = getItemFromLabel(label))
            return existing;
        Item* item = new Item();
        item->_label = label;
        item->_attachedData = data;
        _itemsByLabel[key(label)] = item;
        if (data != nullptr)
            _itemsByData[data] = item;
        onSized();
        return item;
    }

    // Deleting the selected item leaves the list without a selection.
    void* ListBox::deleteItem(const qvMemory::StringView& label)
    {
        const auto found = _itemsByLabel.find(key(label));
        if (found == _itemsByLabel.end())
            return nullptr;
        Item* item = found->second;
        if (item == _currentSelection)
            _currentSelection = nullptr;
        _itemsByLabel.erase(found);
        void* data = item->_attachedData;
        // The pointer may since have been filed for another item; that filing has to survive.
        const auto byData = _itemsByData.find(data);
        if (byData != _itemsByData.end() && byData->second == item)
            _itemsByData.erase(byData);
        delete item;
        return data;
    }

    void ListBox::changeItemLabel(const qvMemory::StringView& oldLabel, const qvMemory::StringView& newLabel)
    {
        const auto found = _itemsByLabel.find(key(oldLabel));
        // A label is unique within the list: renaming onto another item's label is refused.
        if (found == _itemsByLabel.end() || (oldLabel != newLabel && getItemFromLabel(newLabel) != nullptr))
            return;
        // A map key cannot be edited in place, so the item is taken out and filed again. It stays
        // the same object, which keeps the data map and the selection valid, but its index may
        // change.
        Item* item = found->second;
        _itemsByLabel.erase(found);
        item->_label = newLabel;
        _itemsByLabel[key(newLabel)] = item;
    }

    // Returns true whenever the label exists, even if its item was already selected.
    bool ListBox::setSelected(const qvMemory::StringView& label)
    {
        Item* item = getItemFromLabel(label);
        if (item == nullptr)
            return false;
        _currentSelection = item;
        return true;
    }

    // Returns true only for a real change: an index past the end and the item already selected
    // both give false.
    bool ListBox::setSelectedIndex(uint32_t index)
    {
        Item* item = getItemFromIndex(index);
        if (item == nullptr || item == _currentSelection)
            return false;
        _currentSelection = item;
        return true;
    }

    // The selection is cleared along with the maps, as it points at one of the freed items.
    void ListBox::clearItems()
    {
        for (auto& entry : _itemsByLabel)
            delete entry.second;
        _itemsByLabel.clear();
        _itemsByData.clear();
        _currentSelection = nullptr;
    }
}
