/*
 * Places components either at a fixed area in the parent or beside another component, their
 * anchor. The placements form trees: _unanchoredPlacements holds the roots, and each other
 * placement is in the dependants of exactly one anchor. addComponent builds and changes these
 * links and refuses any that would close a loop, and removeComponent turns the dependants of a
 * removed placement into roots. update() relies on this shape, walking from the roots down so that
 * an anchor has its area before its dependants need it. The description methods write the links as
 * component names and rebuild them through addComponent.
 */
#include <QuenvarWinUi/layouts/RelativeLayout.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/ComponentType.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarExport/Node.h>

#include <algorithm>
#include <deque>

namespace qvWinUi
{
    namespace
    {
        constexpr const char* RELATIVE_ENTRY_SOURCE = "RelativeLayout::processComponentNodeEntry";

        // A placement may hold no component; it then gets an empty name in messages and
        // descriptions.
        qvMemory::StringView nameOf(Component* component)
        {
            return component != nullptr ? component->getComponentName() : qvMemory::StringView();
        }
    }

    // _placements holds every placement, placeholders included, and owns them. The root list and
    // the dependants only share the pointers, so nothing may be deleted through those. The
    // components are left alone.
    RelativeLayout::~RelativeLayout()
    {
        for (Placement* placement : _placements)
            delete placement;
    }

    // Passing a placement as other leaves it out of the search; null leaves out none.
    RelativeLayout::Placement* RelativeLayout::findPlacement(Component* component, const Placement* other) const
    {
        for (Placement* placement : _placements)
            if (placement != other && placement->component == component)
                return placement;
        return nullptr;
    }

    // Takes the pointer out of one list without deleting the placement, and does nothing when it
    // is not there. addComponent depends on that for a placement it has just created.
    void RelativeLayout::unlink(std::vector<Placement*>& list, Placement* placement)
    {
        const auto found = std::find(list.begin(), list.end(), placement);
        if (found != list.end())
            list.erase(found);
    }

    void RelativeLayout::addComponent(Component* component, const qvMaths::Rectangle& area)
    {
        addComponent(component, area, NO_RELATION, nullptr);
    }

    void RelativeLayout::addComponent(Component* component, const qvMaths::Rectangle& area,
                                      RELATIVE_POSITION position, Component* relativeTo)
    {
        // Both are tested before anything changes. The anchor matters as well, since it may be
        // made a child of the parent further down.
        if (_refusesAncestor(component, "RelativeLayout") || _refusesAncestor(relativeTo, "RelativeLayout"))
            return;
        // Adding a component a second time changes its existing placement, so a component has one
        // placement at most.
        Placement* placement = findPlacement(component, nullptr);
        Placement* anchor = nullptr;
        if (relativeTo != nullptr)
            for (Placement* candidate : _placements)
                if (candidate != placement && candidate->component == relativeTo)
                    anchor = candidate;

        // A placement that has an anchor can't move to another one already in the layout. If B
        // stands beside A, linking B to a placed C is refused, while linking it to a component not
        // yet in the layout passes this test. Naming A again is also allowed and changes only the
        // position and area.
        if (placement != nullptr && placement->anchor != nullptr && placement->anchor->component != relativeTo &&
            anchor != nullptr)
        {
            _log(qvMemory::StringView("Impossible to link component '") + nameOf(component) + "' to '" +
                     nameOf(relativeTo) +
                     "' as both are already linked to something in a non direct relationship. Aborting.",
                 "RelativeLayout");
            return;
        }

        // A component relative to itself, or to one of its own dependants, would never be placed.
        bool cycle = relativeTo != nullptr && relativeTo == component;
        // Climbs from the new anchor to its root. If B is relative to A and A is now to be
        // relative to B, the climb goes from B to A and finds the placement itself. A component
        // without a placement has no dependants, so it can't close such a loop.
        if (placement != nullptr)
            for (Placement* step = anchor; step != nullptr && !cycle; step = step->anchor)
                cycle = step == placement;
        if (cycle)
        {
            _log(qvMemory::StringView("Impossible to link component '") + nameOf(component) + "' to '" +
                     nameOf(relativeTo) + "' as it would be placed relative to itself. Aborting.",
                 "RelativeLayout");
            return;
        }

        if (placement == nullptr)
        {
            placement = new Placement();
            _placements.push_back(placement);
        }
        // An anchor the layout does not know yet gets a placeholder as a root. When that component
        // is added later, findPlacement returns the placeholder and its area is filled in, so
        // dependants may be added before their anchor.
        const bool newPlaceholder = relativeTo != nullptr && anchor == nullptr;
        if (newPlaceholder)
        {
            anchor = new Placement();
            anchor->component = relativeTo;
            _placements.push_back(anchor);
            _unanchoredPlacements.push_back(anchor);
        }
        placement->component = component;
        placement->position = position;
        placement->area = area;

        if (anchor != nullptr)
        {
            // Under exactly one anchor: a placement moving to a new one leaves the old one.
            if (placement->anchor != anchor)
            {
                // The old link goes first, or update() would reach the placement twice. A new
                // placement is in neither list, and unlink then does nothing.
                if (placement->anchor != nullptr)
                    unlink(placement->anchor->dependants, placement);
                else
                    unlink(_unanchoredPlacements, placement);
                // Both directions change together: update() goes down through the dependants,
                // while the cycle test and removeComponent go up through the anchor.
                placement->anchor = anchor;
                anchor->dependants.push_back(placement);
            }
        }
        else if (placement->anchor == nullptr &&
                 std::find(_unanchoredPlacements.begin(), _unanchoredPlacements.end(), placement) ==
                     _unanchoredPlacements.end())
        {
            // Reached by a new placement without an anchor. One that is already a root is not
            // listed again, and one that has an anchor stays under it.
            _unanchoredPlacements.push_back(placement);
        }

        // Done before update(), which sets areas in the parent's coordinates.
        if (_parentComponent != nullptr && component != nullptr)
            component->setParentComponent(_parentComponent, true);
        // The anchor's component joins the parent as the layout's placements do when it gets its parent: its
        // destruction then takes the placeholder out, which otherwise kept a dangling pointer.
        if (_parentComponent != nullptr && newPlaceholder)
            relativeTo->setParentComponent(_parentComponent, true);
        update();
        // Loading waits until after update(), so the component has been given its area first. It
        // happens only under a parent that is itself initialized and visible.
        if (_parentComponent != nullptr && component != nullptr && _parentComponent->isInitialized() &&
            _parentComponent->getVisibility() && !component->isInitialized())
            component->load();
    }

    void RelativeLayout::removeComponent(Component* component)
    {
        Placement* placement = findPlacement(component, nullptr);
        if (placement != nullptr)
        {
            // Taken out of whichever list links to it, as deleting it would leave a dangling
            // pointer there.
            if (placement->anchor != nullptr)
                unlink(placement->anchor->dependants, placement);
            else
                unlink(_unanchoredPlacements, placement);
            // The dependants become roots but keep their area, whose x and y were gaps to the
            // anchor and now count from the parent's layout area. A gap of 5 with a layout offset
            // of 10 puts the component at 15.
            for (Placement* dependant : placement->dependants)
            {
                dependant->anchor = nullptr;
                dependant->position = NO_RELATION;
                _unanchoredPlacements.push_back(dependant);
            }
            // Deletes only the placement; the component itself belongs to the component manager.
            unlink(_placements, placement);
            delete placement;
        }
        update();
    }

    Component* RelativeLayout::getComponentAt(unsigned int index) const
    {
        // The index follows _placements, which includes placeholders, and removing a placement
        // shifts those after it. Past the end the result is null.
        return index < _placements.size() ? _placements[index]->component : nullptr;
    }

    // Placeholders get the new parent too. No areas are computed here, so update() has to follow.
    void RelativeLayout::setParentComponent(Component* parent)
    {
        _parentComponent = parent;
        for (Placement* placement : _placements)
            if (placement->component != nullptr)
                placement->component->setParentComponent(parent, true);
    }

    void RelativeLayout::update()
    {
        // Without an initialized parent nothing is placed, which lets addComponent call this at
        // any time.
        if (_parentComponent == nullptr || !_parentComponent->isInitialized())
            return;
        const float offX = _parentComponent->getLayoutAllowedOffsetX();
        const float offY = _parentComponent->getLayoutAllowedOffsetY();
        std::deque<Placement*> queue;
        for (Placement* placement : _unanchoredPlacements)
        {
            // The layout offset is added for roots only. Dependants start from their anchor's area
            // in the parent, which already contains it.
            if (placement->component != nullptr)
                placement->component->setAreaInParent(placement->area + qvMaths::Rectangle(offX, offY, 0.f, 0.f));
            queue.insert(queue.end(), placement->dependants.begin(), placement->dependants.end());
        }
        // Goes level by level. It ends because no placement is its own ancestor, and each is
        // queued once because it has a single anchor.
        while (!queue.empty())
        {
            Placement* placement = queue.front();
            queue.pop_front();
            // Queued before the checks below, so a placement that is skipped does not cut off the
            // branch under it.
            queue.insert(queue.end(), placement->dependants.begin(), placement->dependants.end());
            Component* component = placement->component;
            if (component == nullptr || placement->anchor->component == nullptr)
                continue;
            // Read now rather than when queued: the anchor was placed earlier in this same pass.
            // The anchor pointer is set, because only dependants enter the queue.
            const qvMaths::Rectangle r = placement->anchor->component->getAreaInParent();
            const float w = component->getWidth();
            const float h = component->getHeight();
            const float gx = placement->area.x;
            const float gy = placement->area.y;
            float x = r.x;
            float y = r.y;
            // On the axis that separates the two components, the area's x or y is the gap between
            // them; on the other axis it shifts the component from the anchor's left or top edge.
            // With no relation the component starts at the anchor's own corner and the gaps are
            // not used.
            switch (placement->position)
            {
            // With the anchor at x 100, a width of 50 and a gap of 10, x is 100 - (50 + 10) = 40.
            case LEFT: x = r.x - (w + gx); y = r.y + gy; break;
            // With the anchor at x 100 and 80 wide, a gap of 10 gives 190.
            case RIGHT: x = r.x + r.width + gx; y = r.y + gy; break;
            case TOP: x = r.x + gx; y = r.y - (h + gy); break;
            case BOTTOM: x = r.x + gx; y = r.y + r.height + gy; break;
            // For the four corners both values are gaps, as the component lies clear of the anchor
            // on both axes.
            case TOP_LEFT: x = r.x - (w + gx); y = r.y - (h + gy); break;
            case TOP_RIGHT: x = r.x + r.width + gx; y = r.y - (h + gy); break;
            case BOTTOM_LEFT: x = r.x - (w + gx); y = r.y + r.height + gy; break;
            case BOTTOM_RIGHT: x = r.x + r.width + gx; y = r.y + r.height + gy; break;
            default: break;
            }
            component->setAreaInParent(qvMaths::Rectangle(x, y, placement->area.width, placement->area.height));
        }
    }

    void RelativeLayout::exportComponentsNodeEntry(qvExport::Node* node)
    {
        // Placeholders are written as entries of their own. A dependant may come before its
        // anchor, which addComponent accepts when the list is read back.
        for (Placement* placement : _placements)
        {
            qvExport::Node* entry = node->addElement();
            entry->addMember("name")->setAsString(nameOf(placement->component));
            if (placement->anchor != nullptr)
                entry->addMember("relativeTo")->setAsString(nameOf(placement->anchor->component));
            // Left out when there is no relation, because the reader rejects an entry whose
            // position text converts to NO_RELATION.
            if (placement->position != NO_RELATION)
                entry->addMember("position")->setAsString(RelativePositionUtils::enumToString(placement->position));
            qvExport::Node* area = entry->addMember("area");
            area->addMember("x")->setAsFloat(placement->area.x);
            area->addMember("y")->setAsFloat(placement->area.y);
            area->addMember("width")->setAsFloat(placement->area.width);
            area->addMember("height")->setAsFloat(placement->area.height);
        }
    }

    void RelativeLayout::processComponentsNodeEntry(qvExport::Node* node)
    {
        if (!_checkEntriesArray(node, RELATIVE_ENTRY_SOURCE))
            return;
        for (unsigned int i = 0; i < node->getArraySize(); ++i)
        {
            qvExport::Node* entry = node->getArrayElement(i);
            qvExport::Node* name = entry->getMemberValue("name", qvExport::NODE_VALUE_TYPE_STRING);
            // Only the name is required. Without it the reading stops here, and the entries
            // already handled stay placed.
            if (name == nullptr)
            {
                _log("Lacking or wrong type entry, required list is : 'name' (string), 'relativeTo' (string), "
                     "'position' (string).",
                     RELATIVE_ENTRY_SOURCE);
                return;
            }
            Component* component = _findEntryComponent(name, RELATIVE_ENTRY_SOURCE);
            if (component == nullptr)
                continue;
            Component* anchor = nullptr;
            if (qvExport::Node* relativeTo = entry->getMemberValue("relativeTo", qvExport::NODE_VALUE_TYPE_STRING))
            {
                anchor = _findEntryComponent(relativeTo, RELATIVE_ENTRY_SOURCE);
                // An entry naming an unknown anchor is skipped, not placed as a root.
                if (anchor == nullptr)
                    continue;
            }
            RELATIVE_POSITION position = NO_RELATION;
            if (qvExport::Node* positionNode = entry->getMemberValue("position", qvExport::NODE_VALUE_TYPE_STRING))
            {
                position = RelativePositionUtils::stringToEnum(positionNode->getValueAsString());
                // Text that names no relation skips the entry; a missing position is accepted and
                // means NO_RELATION.
                if (position == NO_RELATION)
                {
                    _log(qvMemory::StringView("Relative position incorrect : ") + positionNode->getValueAsString(),
                         RELATIVE_ENTRY_SOURCE);
                    continue;
                }
            }
            qvMaths::Rectangle area;
            if (qvExport::Node* areaNode = entry->getMemberValue("area", qvExport::NODE_NATURE_OBJECT))
            {
                float* fields[] = {&area.x, &area.y, &area.width, &area.height};
                const char* keys[] = {"x", "y", "width", "height"};
                // Each field is read on its own, so one that is missing or not a number keeps the
                // rectangle's default.
                for (int k = 0; k < 4; ++k)
                {
                    qvExport::Node* value = areaNode->getMemberValue(keys[k]);
                    if (value != nullptr && value->isValueTypeNumber())
                        *fields[k] = value->getValueAsFloat();
                }
            }
            // Runs update() on every call, so no update is needed after the loop.
            addComponent(component, area, position, anchor);
        }
    }
}
