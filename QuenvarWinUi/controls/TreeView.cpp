/*
 * Keeps a tree of items twice over: a flat list in insertion order with a set for membership
 * tests, through which the tree owns and deletes them, and the parent and child pointers that give
 * the hierarchy. insertItem fills both, and deleteItem must leave both in agreement. An item
 * without a parent item counts as a root, which is what the export and collapseAll go by. Changes
 * to what an item shows end in updateWindow on its tree.
 */
#include <QuenvarWinUi/controls/TreeView.h>

#include <QuenvarExport/Node.h>

#include <algorithm>
#include <deque>

namespace qvWinUi
{
    namespace
    {
        // Takes out one listing at most, the earliest, and keeps the order of the rest; false
        // means the item was not listed.
        bool removeFirst(std::vector<TreeView::Item*>& list, TreeView::Item* item)
        {
            const auto found = std::find(list.begin(), list.end(), item);
            if (found == list.end())
                return false;
            list.erase(found);
            return true;
        }
    }

    // Writes to each child, so the children must still be alive here. The tree's own deletion
    // passes empty the list first for that reason.
    TreeView::Item::~Item()
    {
        for (Item* child : children)
            child->parentItem = nullptr;
    }

    // An unchanged value costs no redraw. The state is not passed on to the children.
    void TreeView::Item::setCollapsed(bool value)
    {
        if (value == collapsed)
            return;
        collapsed = value;
        if (parentTree != nullptr)
            parentTree->updateWindow();
    }

    // Only lists the child: its parent item, its tree and the tree's own list stay as they were.
    TreeView::Item* TreeView::Item::addChild(Item* child)
    {
        children.push_back(child);
        return child;
    }

    // The child leaves this item but stays in the tree's list, so it is still owned there and now
    // counts as a root. An item that is not a child is left untouched.
    void TreeView::Item::disavowChild(Item* child)
    {
        const auto found = std::find(children.begin(), children.end(), child);
        if (found == children.end())
            return;
        children.erase(found);
        child->parentItem = nullptr;
    }

    void TreeView::Item::setText(const qvMemory::StringView& label)
    {
        text = label;
        if (parentTree != nullptr)
            parentTree->updateWindow();
    }

    void TreeView::Item::setIcon(Image* image)
    {
        icon = image;
        if (parentTree != nullptr)
            parentTree->updateWindow();
    }

    // Does not add the item to the parent's children. The collapsed state is written directly, so
    // nothing is redrawn.
    void TreeView::Item::setParentItem(Item* parent)
    {
        parentItem = parent;
        if (parent != nullptr)
            collapsed = parent->collapsed;
    }

    // A virtual call made in a destructor stops at this class: a back-end's override of clearItems
    // does not run from here.
    TreeView::~TreeView() { clearItems(); }

    void TreeView::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        struct Writer
        {
            // Depth first, one element per item; a leaf gets a label and no "children" member.
            static void write(qvExport::Node* target, Item* item)
            {
                target->addMember("label")->setAsString(item->getText());
                if (item->getChildCount() == 0)
                    return;
                qvExport::Node* children = target->addMember("children");
                for (uint32_t i = 0; i < item->getChildCount(); ++i)
                    write(children->addElement(), item->getChild(i));
            }
        };
        // Looks for a root first, so that a tree without one exports no empty "entries" member.
        bool any = false;
        for (Item* item : _items)
            any = any || item->getParentItem() == nullptr;
        if (!any)
            return;
        qvExport::Node* entries = node->addMember("entries");
        for (Item* item : _items)
            if (item->getParentItem() == nullptr)
                Writer::write(entries->addElement(), item);
    }

    // Linear search in insertion order: the first match wins, and null finds the first item that
    // has no data attached.
    TreeView::Item* TreeView::getItemFromData(void* data) const
    {
        for (Item* item : _items)
            if (item->attachedData == data)
                return item;
        return nullptr;
    }

    void TreeView::collapseAll(bool collapsed)
    {
        for (Item* item : _items)
            if (item->parentItem == nullptr)
                item->setCollapsed(collapsed);
    }

    // Sets the fields directly rather than through the setters, which gives one redraw instead of
    // several. The new item goes last among its parent's children and starts with the parent's
    // collapsed state.
    TreeView::Item* TreeView::insertItem(const qvMemory::StringView& label, void* data, Item* parent)
    {
        Item* item = createItem();
        item->parentTree = this;
        item->parentItem = parent;
        if (parent != nullptr)
            item->collapsed = parent->collapsed;
        item->attachedData = data;
        item->text = label;
        updateWindow();
        if (parent != nullptr)
            parent->children.push_back(item);
        _items.push_back(item);
        _itemSet.insert(item);
        return item;
    }

    // An item this tree does not hold is ignored. Without keepChildren the whole subtree goes.
    void TreeView::deleteItem(Item* item, bool keepChildren)
    {
        if (item == nullptr || !holdsItem(item))
            return;
        if (keepChildren)
        {
            // The kept children are listed under the deleted item's parent, where it stood, so that every
            // child is listed under its parent item or is a root.
            Item* newParent = item->parentItem;
            std::vector<Item*> kept = std::move(item->children);
            item->children.clear();
            for (Item* child : kept)
            {
                // With a parent P listing B and C, deleting B with children D and E gives B, C, D,
                // E here, then C, D, E once B is unlinked. Without a new parent they become roots
                // and keep their collapsed state.
                child->parentItem = newParent;
                if (newParent != nullptr)
                {
                    child->collapsed = newParent->collapsed;
                    newParent->children.push_back(child);
                }
            }
        }
        // Must come before the deletion, or the surviving parent would keep a pointer to a
        // destroyed item.
        if (item->parentItem != nullptr)
            removeFirst(item->parentItem->children, item);

        // Collects breadth first and deletes later, since the walk still reads the children of
        // each item. Kept children were detached above, so they are not reached.
        std::vector<Item*> reached;
        std::deque<Item*> queue{item};
        while (!queue.empty())
        {
            Item* current = queue.front();
            queue.pop_front();
            // An item listed twice under its parents (addChild is public), or under its own descendants, is
            // reached again: it is deleted once and its children are not walked again.
            if (_itemSet.erase(current) == 0)
                continue;
            reached.push_back(current);
            queue.insert(queue.end(), current->children.begin(), current->children.end());
        }
        // One pass over the list, whatever the subtree's size: a removal per reached item would walk the list
        // for each of them.
        _items.erase(std::remove_if(_items.begin(), _items.end(), [this](Item* listed) { return !holdsItem(listed); }),
                     _items.end());
        for (Item* current : reached)
        {
            // Children are destroyed in this same pass: they must not be touched by their parent's destructor.
            current->children.clear();
            delete current;
        }
    }

    // Redraws this tree too, even when the item is linked to another tree or to none.
    void TreeView::changeItemLabel(Item* item, const qvMemory::StringView& label)
    {
        if (item == nullptr)
            return;
        item->text = label;
        if (item->parentTree != nullptr)
            item->parentTree->updateWindow();
        updateWindow();
    }

    // Goes through the flat list rather than the hierarchy, so items that are no longer under a
    // parent are deleted as well.
    void TreeView::clearItems()
    {
        // Every item goes in this pass: none may reach its children from its destructor.
        for (Item* item : _items)
        {
            item->children.clear();
            delete item;
        }
        _items.clear();
        _itemSet.clear();
    }
}
