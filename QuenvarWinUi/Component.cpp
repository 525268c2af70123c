/*
 * Keeps the state of a control in its own fields and mirrors it to a window through the back-end,
 * which is reached by _utils() and may be absent. Size requests pass through the size rules into
 * _area, and from there to the layout or the window. The tree is linked both ways, by _children
 * and _parentComponent, and setParentComponent, removeChild and the destructor must change both
 * sides together. Loading goes from parent to children and unloading from children to parent. A
 * component can also be written to a description with its descendants and layouts, while import
 * reads back just its own keys.
 */
#include <QuenvarWinUi/Component.h>

#include <QuenvarWinUi/ComponentType.h>
#include <QuenvarWinUi/InputSystem.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/layouts/RelativeLayout.h>
#include <QuenvarExport/Node.h>

#include <algorithm>

namespace qvWinUi
{
    namespace
    {
        // -1 marks a bound or ratio as not set, so the test is an exact comparison and 0 counts as
        // a real bound.
        bool isSet(float bound) { return bound != -1.f; }

        // The largest box of the ratio inside (width, height).
        void fitRatio(float ratio, float& width, float& height)
        {
            // The ratio is width divided by height. With a ratio of 2, 100 x 100 becomes 100 x 50
            // and 300 x 100 becomes 200 x 100: one side is kept and the other cut.
            if (!isSet(ratio))
                return;
            if (width < ratio * height)
                height = width / ratio;
            else
                width = ratio * height;
        }

        void writeBounds(qvExport::Node* node, const char* key, float x, float y)
        {
            // With neither bound set no object is written at all. With one set, the other key is
            // left out and readBounds gives -1 for it, so a half-set pair survives the round trip.
            if (!isSet(x) && !isSet(y))
                return;
            qvExport::Node* bounds = node->addMember(key);
            if (isSet(x))
                bounds->addMember("x")->setAsFloat(x);
            if (isSet(y))
                bounds->addMember("y")->setAsFloat(y);
        }

        // x and y of a bounds object, -1 for each one absent or not a number.
        qvMaths::Point readBounds(qvExport::Node* bounds)
        {
            qvMaths::Point result(-1.f, -1.f);
            qvExport::Node* x = bounds->getMemberValue("x");
            qvExport::Node* y = bounds->getMemberValue("y");
            if (x != nullptr && x->isValueTypeNumber())
                result.x = x->getValueAsFloat();
            if (y != nullptr && y->isValueTypeNumber())
                result.y = y->getValueAsFloat();
            return result;
        }
    }

    // The callbacks live in their own heap block, owned by this object and freed in the
    // destructor. It exists from construction on, which is why the accessors in the header use it
    // without a null check.
    Component::Component(MainSystem* system)
    : _callbacks(new Callbacks())
    , _area(200.f, 200.f, 100.f, 100.f)
    , _parentSystem(system)
    , _name("Unknown")
    {
    }

    Component::~Component()
    {
        // The component takes itself out of the parent's list here, since a pointer left there
        // would dangle. It doesn't go through removeChild, which would call unload() on an object
        // whose derived part is already destroyed.
        if (_parentComponent != nullptr)
        {
            Component* parent = _parentComponent;
            // getChildIndex returns the child count when nothing matches, so the index is checked
            // before the erase.
            const unsigned int index = parent->getChildIndex(this);
            if (index < parent->getChildCount())
                parent->_children.erase(index, 1);
            if (parent->_layout != nullptr)
                parent->_layout->removeComponent(this);
            _parentComponent = nullptr;
        }
        for (Component* child : _children)
        {
            // Children are detached and unloaded, not deleted; whoever holds them still has to
            // dispose of them. The back pointer is cleared first, so that a child's unload can't
            // reach this half-destroyed parent through it.
            child->_parentComponent = nullptr;
            // Deeper levels are unloaded before the child itself, the same order as in
            // unloadWithChildren.
            for (Component* grandChild : child->_children)
                grandChild->unloadWithChildren();
            child->unload();
        }
        _children.clear();
        delete _layout;
        _layout = nullptr;
        delete _callbacks;
    }

    ComponentUtils* Component::_utils() const
    {
        // Null also without a system. Callers test the result and then simply leave out the window
        // call, so the stored state still changes.
        return _parentSystem != nullptr ? _parentSystem->getComponentUtils() : nullptr;
    }

    // Defaults for a component without a border: the layout may use the whole stored area,
    // starting at its top left corner. They are virtual, so a control that reserves room can
    // answer differently.
    qvMaths::Point Component::getBorderExtents() { return qvMaths::Point(0.f, 0.f); }
    float Component::getBorderExtent(BORDER_KIND) { return 0.f; }
    float Component::getLayoutAllowedWidth() { return _area.width; }
    float Component::getLayoutAllowedHeight() { return _area.height; }
    float Component::getLayoutAllowedOffsetX() { return 0.f; }
    float Component::getLayoutAllowedOffsetY() { return 0.f; }
    qvMemory::StringView Component::getLabel() { return _label; }
    uint32_t Component::getZDepth() { return _zDepth; }

    Layout* Component::setLayout(LAYOUT_TYPE type)
    {
        // The component owns its layout, so the old one is destroyed here and pointers from an
        // earlier getLayout() become invalid. A type other than GRID or RELATIVE leaves the
        // component with no layout and returns null.
        delete _layout;
        _layout = nullptr;
        if (type == GRID)
            _layout = new GridLayout(_parentSystem);
        else if (type == RELATIVE)
            _layout = new RelativeLayout(_parentSystem);
        if (_layout != nullptr)
        {
            // The parent has to be set before update(), so that the new layout has a component to
            // work on.
            _layout->setParentComponent(this);
            _layout->update();
        }
        return _layout;
    }

    void Component::setTheme(Theme* theme)
    {
        // Only the pointer is stored; the theme isn't deleted here or in the destructor. A hidden
        // or unloaded component keeps the new theme without a repaint.
        _theme = theme;
        if (_loaded && getVisibility())
            updateWindow();
    }

    void Component::setFont(Font* font)
    {
        _font = font;
        if (_loaded && getVisibility())
            updateWindow();
    }

    void Component::setPositionInParent(const qvMaths::Point& position)
    {
        if (ComponentUtils* utils = _utils())
            utils->setPosition(this, position.x, position.y);
        _area.x = position.x;
        _area.y = position.y;
    }

    void Component::setPositionInScreen(const qvMaths::Point& position)
    {
        // Without a parent the screen position is used as it stands, since the parent's space is
        // then the screen.
        qvMaths::Point inParent = position;
        if (_parentComponent != nullptr)
            inParent = _parentComponent->getCoordRelativeFromAbsolute(position);
        setPositionInParent(inParent);
    }

    float Component::clampWidth(float width) const
    {
        // A bound that isn't set is skipped. With a minimum of 100 and a maximum of 300, 50 gives
        // 100, 400 gives 300 and 200 stays 200.
        if (isSet(_minWidth) && _minWidth > width)
            return _minWidth;
        if (isSet(_maxWidth) && _maxWidth < width)
            return _maxWidth;
        return width;
    }

    float Component::clampHeight(float height) const
    {
        if (isSet(_minHeight) && _minHeight > height)
            return _minHeight;
        if (isSet(_maxHeight) && _maxHeight < height)
            return _maxHeight;
        return height;
    }

    void Component::applySize(float width, float height)
    {
        // The ratio is fitted after the callers have clamped, and the window is given the fitted
        // size from _area, so both hold the same values.
        fitRatio(_ratio, width, height);
        _area.width = width;
        _area.height = height;
        if (_loaded)
            if (ComponentUtils* utils = _utils())
                utils->setSize(this, _area.width, _area.height);
    }

    void Component::setSize(float width, float height) { applySize(clampWidth(width), clampHeight(height)); }
    void Component::setWidth(float width) { applySize(clampWidth(width), _area.height); }
    void Component::setHeight(float height) { applySize(_area.width, clampHeight(height)); }

    void Component::storeArea(const qvMaths::Rectangle& area)
    {
        _area = area;
        _area.width = clampWidth(area.width);
        _area.height = clampHeight(area.height);
        // With a ratio the stored size is the ratio fit of the requested one.
        if (isSet(_ratio))
        {
            _area.width = area.width;
            _area.height = area.height;
            fitRatio(_ratio, _area.width, _area.height);
        }
    }

    void Component::applyArea()
    {
        if (_layout != nullptr)
            _layout->update();
        // The window gets the stored size: the one the rules allowed, not the one asked for.
        if (_loaded)
            if (ComponentUtils* utils = _utils())
                utils->setArea(this, _area.x, _area.y, _area.width, _area.height);
    }

    void Component::setAreaInParent(const qvMaths::Rectangle& area)
    {
        // The comparison is with the stored area, not with the last request. If a minimum width of
        // 100 turned a request for 50 into 100, the same request differs from the stored area and
        // is applied again.
        if (area.x == _area.x && area.y == _area.y && area.width == _area.width && area.height == _area.height)
            return;
        storeArea(area);
        applyArea();
    }

    void Component::setAreaInScreen(const qvMaths::Rectangle& area)
    {
        // This first stores the screen position in _area as well. With a parent, x and y are then
        // replaced by parent coordinates, which must happen before applyArea hands _area to the
        // window.
        storeArea(area);
        if (_parentComponent != nullptr)
        {
            const qvMaths::Point inParent =
                _parentComponent->getCoordRelativeFromAbsolute(qvMaths::Point(area.x, area.y));
            _area.x = inParent.x;
            _area.y = inParent.y;
        }
        applyArea();
    }

    void Component::setParentComponent(Component* parent, bool show)
    {
        // Setting the same parent again is a no-op, so the component isn't appended twice to the
        // parent's children.
        if (parent == _parentComponent)
            return;
        // A component under itself would make the tree a loop that every walk follows for ever.
        for (Component* step = parent; step != nullptr; step = step->_parentComponent)
            if (step == this)
            {
                _parentSystem->log(qvMemory::StringView("Impossible to make component '") + getComponentName() +
                                       "' a child of itself or of one of its descendants. Aborting.",
                                   "Component");
                return;
            }
        // removeChild unloads this component, drops it from the old parent's layout and clears
        // _parentComponent, so the new link is set only afterwards. A null parent takes the same
        // path and leaves a top-level component.
        if (_parentComponent != nullptr)
            _parentComponent->removeChild(this);
        _parentComponent = parent;
        if (parent != nullptr)
            parent->_children.append(this);
        // The own depth is set before the children are updated, because each child computes its
        // depth from its parent's.
        _zDepth = parent != nullptr ? parent->getZDepth() + 1 : 0;
        for (Component* child : _children)
            child->updateZDepth();
        if (!_loaded)
            return;
        // A loaded top-level component: its window is rebuilt under the new parent.
        unloadWithChildren();
        loadWithChildren();
        if (_layout != nullptr)
            _layout->update();
        // The caller's flag and the component's own setting must both be true for it to be shown;
        // otherwise the rebuilt window is hidden.
        setVisibility(show && _visibleOnLoad);
    }

    void Component::setLabel(const qvMemory::StringView& label)
    {
        _label = label;
        if (_loaded)
            if (ComponentUtils* utils = _utils())
                utils->setText(this, _label);
    }

    void Component::setVisibility(bool visible)
    {
        if (!_loaded)
        {
            // Hiding an unloaded component needs no window, so nothing is loaded for it. Showing
            // one loads it first.
            if (!visible)
                return;
            _loadForShowing();
        }
        // The flag is tested again because loading may not have set it: the base load() does
        // nothing.
        if (_loaded)
            if (ComponentUtils* utils = _utils())
                utils->setVisible(this, visible);
    }

    void Component::load() {}
    void Component::unload() {}

    void Component::updateWindow()
    {
        if (ComponentUtils* utils = _utils())
            utils->redraw(this);
    }

    void Component::onSized()
    {
        ComponentUtils* utils = _utils();
        if (utils == nullptr)
            return;
        // The size reported by the window is stored as it is, without clamping. If it equals the
        // stored size the layout isn't run again, which spares a second pass after applyArea.
        const qvMaths::Rectangle client = utils->getClientArea(this);
        if (client.width == _area.width && client.height == _area.height)
            return;
        _area.width = client.width;
        _area.height = client.height;
        if (_layout != nullptr)
            _layout->update();
    }

    void Component::exportIntrospection(qvExport::Node* node)
    {
        // importClassFromTree doesn't read name and type back, so a reader of the description has
        // to take them from here itself.
        node->addMember("name")->setAsString(_name);
        node->addMember("type")->setAsString(ComponentTypeUtils::enumToString(_componentType));
        node->addMember("label")->setAsString(_label);
        // The stored flag: an enabled component saved while unloaded reloads enabled.
        node->addMember("enabled")->setAsBool(_enabled);
        node->addMember("visibleOnLoad")->setAsBool(_visibleOnLoad);
        writeBounds(node, "minSize", _minWidth, _minHeight);
        writeBounds(node, "maxSize", _maxWidth, _maxHeight);
        if (isSet(_ratio))
            node->addMember("ratio")->setAsFloat(_ratio);
    }

    void Component::importClassFromTree(qvExport::Node* node)
    {
        if (node == nullptr)
            return;
        // An absent key, or one of another type, leaves the current value unchanged, so a partial
        // description is accepted.
        if (qvExport::Node* label = node->getMemberValue("label", qvExport::NODE_VALUE_TYPE_STRING))
            setLabel(label->getValueAsString());
        if (qvExport::Node* enabled = node->getMemberValue("enabled", qvExport::NODE_VALUE_TYPE_BOOL))
            setEnabled(enabled->getValueAsBool());
        if (qvExport::Node* visible = node->getMemberValue("visibleOnLoad", qvExport::NODE_VALUE_TYPE_BOOL))
            _visibleOnLoad = visible->getValueAsBool();
        // The limits are read before the ratio, so that setRatio chooses its size with the new
        // limits already stored.
        if (qvExport::Node* minSize = node->getMemberValue("minSize", qvExport::NODE_NATURE_OBJECT))
        {
            const qvMaths::Point bounds = readBounds(minSize);
            setMinSize(bounds.x, bounds.y);
        }
        if (qvExport::Node* maxSize = node->getMemberValue("maxSize", qvExport::NODE_NATURE_OBJECT))
        {
            const qvMaths::Point bounds = readBounds(maxSize);
            setMaxSize(bounds.x, bounds.y);
        }
        qvExport::Node* ratio = node->getMemberValue("ratio");
        if (ratio != nullptr && ratio->isValueTypeNumber())
            setRatio(ratio->getValueAsFloat());
    }

    void Component::_retrieveChildren(std::vector<Component*>& list)
    {
        // Two passes put siblings ahead of deeper levels: for children A and B, where A has a
        // child C, the list is A, B, C.
        for (Component* child : _children)
            list.push_back(child);
        for (Component* child : _children)
            child->_retrieveChildren(list);
    }

    void Component::exportClassToTree(qvExport::Node* node)
    {
        if (node == nullptr)
            return;
        std::vector<Component*> descendants;
        _retrieveChildren(descendants);
        // A context menu is never written to a description: as a child it read back as a stray window.
        descendants.erase(std::remove_if(descendants.begin(), descendants.end(),
                                         [](Component* c) { return c->getComponentType() == CONTEXT_MENU; }),
                          descendants.end());
        // The layouts are gathered after the filter, so that of an excluded context menu isn't
        // written either. The component's own layout comes first, then those of its descendants in
        // list order.
        std::vector<Layout*> layouts;
        if (_layout != nullptr)
            layouts.push_back(_layout);
        for (Component* descendant : descendants)
            if (descendant->getLayout() != nullptr)
                layouts.push_back(descendant->getLayout());

        exportIntrospection(node->addMember("element"));
        // A member holding no element would be written as null, which reads back as a malformed
        // description: the arrays are written only when they have an entry.
        if (!descendants.empty())
        {
            qvExport::Node* children = node->addMember("children");
            for (Component* descendant : descendants)
                descendant->exportIntrospection(children->addElement());
        }
        if (!layouts.empty())
        {
            qvExport::Node* layoutsNode = node->addMember("layouts");
            for (Layout* layout : layouts)
                layout->exportClassToTree(layoutsNode->addElement());
        }
    }

    qvMaths::Point Component::getPositionInScreen()
    {
        // An unloaded component reports the origin, so getAreaInScreen then gives the stored size
        // at 0, 0.
        if (!_loaded)
            return qvMaths::Point(0.f, 0.f);
        return getCoordAbsoluteFromRelative(qvMaths::Point(0.f, 0.f));
    }

    qvMaths::Rectangle Component::getAreaInScreen()
    {
        const qvMaths::Point position = getPositionInScreen();
        return qvMaths::Rectangle(position.x, position.y, _area.width, _area.height);
    }

    bool Component::getVisibility()
    {
        ComponentUtils* utils = _utils();
        // The back-end is asked for the actual state; _visibleOnLoad plays no part here.
        return _loaded && utils != nullptr && utils->isVisible(this);
    }

    // False while unloaded even if the stored flag is true; the flag itself is what gets exported.
    bool Component::isEnabled() { return _loaded && _enabled; }

    bool Component::isForegroundWindow()
    {
        ComponentUtils* utils = _utils();
        return _loaded && utils != nullptr && utils->isForegroundWindow(this);
    }

    void Component::setEnabled(bool enabled)
    {
        // Stored even without a window, so the setting isn't lost on an unloaded component.
        _enabled = enabled;
        if (_loaded)
            if (ComponentUtils* utils = _utils())
                utils->setEnabled(this, enabled);
    }

    void Component::setMinSize(float width, float height)
    {
        // Both limits are stored before any resize, since setWidth and setHeight clamp against
        // them. Passing -1 removes a limit and doesn't resize.
        _minWidth = width;
        _minHeight = height;
        const float heightBefore = _area.height;
        if (isSet(width) && width > _area.width)
            setWidth(width);
        if (isSet(height) && height > heightBefore)
            setHeight(height);
    }

    void Component::setMaxSize(float width, float height)
    {
        _maxWidth = width;
        _maxHeight = height;
        // The height is taken before setWidth, which can change it through the ratio. With a ratio
        // of 2, an area of 200 x 100 and a maximum of 100 x 80, setWidth gives 100 x 50;
        // setHeight(80) still runs, as 80 is below 100, and the fit gives 100 x 50 again.
        const float heightBefore = _area.height;
        if (isSet(width) && width < _area.width)
            setWidth(width);
        if (isSet(height) && height < heightBefore)
            setHeight(height);
    }

    void Component::setRatio(float ratio)
    {
        _ratio = ratio;
        // Without a ratio the current size is only put through the limits again. Otherwise the
        // shorter side is kept and the other derived from it: with a ratio of 2, 300 x 100 asks
        // for 200 x 100 and 100 x 300 for 100 x 50.
        if (!isSet(ratio))
            setSize(_area.width, _area.height);
        else if (_area.height < _area.width)
            setSize(_area.height * ratio, _area.height);
        else
            setSize(_area.width, _area.width / ratio);
    }

    void Component::addChild(Component* child, bool show)
    {
        // The child does the linking, so its loop check and its removal from a former parent apply
        // here too.
        if (child != nullptr)
            child->setParentComponent(this, show);
    }

    void Component::removeChild(Component* child)
    {
        const unsigned int index = getChildIndex(child);
        if (index < getChildCount())
            removeChild(index);
    }

    void Component::removeChild(unsigned int index)
    {
        if (index >= getChildCount())
            return;
        Component* child = _children[index];
        // The child is unloaded while it is still linked, so its unload can still reach the
        // parent. It isn't deleted, and it keeps its own children.
        child->unload();
        _children.erase(index, 1);
        if (_layout != nullptr)
            _layout->removeComponent(child);
        child->_parentComponent = nullptr;
        // The child is now a root at depth 0, so the depths below it are counted anew.
        child->_zDepth = 0;
        for (Component* grandChild : child->_children)
            grandChild->updateZDepth();
    }

    Component* Component::getChild(unsigned int index) const
    {
        return index < getChildCount() ? _children[index] : nullptr;
    }

    unsigned int Component::getChildIndex(Component* child) const
    {
        const unsigned int count = getChildCount();
        for (unsigned int i = 0; i < count; ++i)
            if (_children[i] == child)
                return i;
        // The count means not found; callers compare the result with getChildCount().
        return count;
    }

    void Component::loadWithChildren()
    {
        // The parent is loaded first, so that its window can exist by the time the children create
        // theirs.
        load();
        for (Component* child : _children)
            child->loadWithChildren();
    }

    void Component::_loadForShowing()
    {
        // The children are loaded before the layout runs, so that it can place their windows.
        loadWithChildren();
        if (_layout != nullptr)
            _layout->update();
        updateWindow();
    }

    void Component::unloadWithChildren()
    {
        for (Component* child : _children)
            child->unloadWithChildren();
        unload();
    }

    void Component::reload()
    {
        unload();
        load();
    }

    void Component::updateZDepth()
    {
        // The parent's depth must already be right, so updates run from the top down.
        _zDepth = _parentComponent != nullptr ? _parentComponent->getZDepth() + 1 : 0;
        for (Component* child : _children)
            child->updateZDepth();
    }

    void Component::bringToForeground()
    {
        if (_loaded)
            if (ComponentUtils* utils = _utils())
                utils->bringToForeground(this);
    }

    void Component::focusWindow()
    {
        if (_loaded)
            if (ComponentUtils* utils = _utils())
                utils->setFocus(this);
    }

    qvMaths::Point Component::getCoordRelativeFromAbsolute(const qvMaths::Point& point)
    {
        ComponentUtils* utils = _utils();
        // Without a back-end there is nothing to convert with, and the point comes back unchanged.
        return utils != nullptr ? utils->getCoordRelativeFromAbsolute(this, point) : point;
    }

    qvMaths::Point Component::getCoordAbsoluteFromRelative(const qvMaths::Point& point)
    {
        ComponentUtils* utils = _utils();
        return utils != nullptr ? utils->getCoordAbsoluteFromRelative(this, point) : point;
    }

    qvImages::Image Component::paintToImage(bool wholeWindow)
    {
        ComponentUtils* utils = _utils();
        if (utils == nullptr)
            return qvImages::Image();
        return utils->paintToImage(this, wholeWindow);
    }

    void Component::simulateEvent(const InputDescriptor& input)
    {
        // The input is dropped silently when there is no system or no input processor.
        if (InputProcessor* processor = _parentSystem != nullptr ? _parentSystem->getInputProcessor() : nullptr)
            processor->simulateEvent(this, input);
    }

    bool Component::_unloadCloseRequest()
    {
        // The component's own callback takes precedence over the input system's general one, and
        // with neither the answer is true. The call goes through a local copy, so a handler may
        // replace the stored callback while it runs.
        CloseCallback callback = _callbacks->close;
        if (!callback && _parentSystem != nullptr && _parentSystem->getInputSystem() != nullptr)
            callback = _parentSystem->getInputSystem()->getCloseCallback();
        if (callback)
            return callback(this);
        return true;
    }
}
