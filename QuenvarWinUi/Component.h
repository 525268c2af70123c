#pragma once

#include <QuenvarWinUi/Enums.h>
#include <QuenvarWinUi/InputEvents.h>
#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarExport/Exportable.h>
#include <QuenvarImages/Image.h>
#include <QuenvarMaths/Point.h>
#include <QuenvarMaths/Rectangle.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

#include <functional>
#include <vector>

namespace qvWinUi
{
    class MainSystem;
    class Layout;
    class Theme;
    class Font;
    class ComponentUtils;

    // Base of every control: its place in the tree, area and size rules, name, label, layout, theme, font,
    // input callbacks and the loaded state. Every effect on a real window goes through the back-end.
    class QV_WINUI_API Component : public qvExport::Exportable
    {
    public:

        explicit Component(MainSystem* system);
        Component(const Component&) = delete;
        Component& operator=(const Component&) = delete;
        ~Component() override;

        // Interface description: this component, all its descendants and their layouts.
        void exportClassToTree(qvExport::Node* node) override;
        // The keys every component has.
        void importClassFromTree(qvExport::Node* node) override;

        virtual qvMaths::Point getBorderExtents();
        virtual float getBorderExtent(BORDER_KIND kind);
        virtual float getLayoutAllowedWidth();
        virtual float getLayoutAllowedHeight();
        virtual float getLayoutAllowedOffsetX();
        virtual float getLayoutAllowedOffsetY();
        virtual qvMemory::StringView getLabel();
        virtual uint32_t getZDepth();
        virtual Layout* setLayout(LAYOUT_TYPE type);
        virtual void setTheme(Theme* theme);
        virtual void setFont(Font* font);
        virtual void setPositionInParent(const qvMaths::Point& position);
        virtual void setPositionInScreen(const qvMaths::Point& position);
        virtual void setSize(float width, float height);
        virtual void setWidth(float width);
        virtual void setHeight(float height);
        virtual void setAreaInParent(const qvMaths::Rectangle& area);
        virtual void setAreaInScreen(const qvMaths::Rectangle& area);
        virtual void setParentComponent(Component* parent, bool show);
        virtual void setLabel(const qvMemory::StringView& label);
        virtual void setVisibility(bool visible);
        // Each back-end class creates its window and sets the loaded flag.
        virtual void load();
        virtual void unload();
        virtual void updateWindow();
        // Called by the back-end after the window's size changed.
        virtual void onSized();
        // This component's own description object; controls call the base first and add their keys.
        virtual void exportIntrospection(qvExport::Node* node);

        Layout* getLayout() const { return _layout; }
        Theme* getTheme() const { return _theme; }
        Font* getFont() const { return _font; }
        MainSystem* getParentSystem() const { return _parentSystem; }
        Component* getParentComponent() const { return _parentComponent; }
        COMPONENT_TYPE getComponentType() const { return _componentType; }
        qvMemory::StringView getComponentName() const { return _name; }
        void* getData() const { return _userData; }
        bool getVisibleOnLoad() const { return _visibleOnLoad; }
        bool isInitialized() const { return _loaded; }
        float getWidth() const { return _area.width; }
        float getHeight() const { return _area.height; }
        qvMaths::Point getPositionInParent() const { return qvMaths::Point(_area.x, _area.y); }
        qvMaths::Rectangle getAreaInParent() const { return _area; }
        float getMinWidth() const { return _minWidth; }
        float getMinHeight() const { return _minHeight; }
        float getMaxWidth() const { return _maxWidth; }
        float getMaxHeight() const { return _maxHeight; }
        float getRatio() const { return _ratio; }

        qvMaths::Point getPositionInScreen();
        qvMaths::Rectangle getAreaInScreen();
        bool getVisibility();
        bool isEnabled();
        bool isForegroundWindow();

        void setComponentName(const qvMemory::StringView& name) { _name = name; }
        void setData(void* data) { _userData = data; }
        void setVisibleOnLoad(bool visible) { _visibleOnLoad = visible; }
        void setEnabled(bool enabled);
        void setMinSize(float width, float height);
        void setMaxSize(float width, float height);
        void setRatio(float ratio);

        CloseCallback getCloseCallback() const { return _callbacks->close; }
        void setCloseCallback(CloseCallback callback) { _callbacks->close = std::move(callback); }
        VisibilityCallback getVisibilityCallback() const { return _callbacks->visibility; }
        void setVisibilityCallback(VisibilityCallback callback) { _callbacks->visibility = std::move(callback); }
        ClickCallback getClickCallback() const { return _callbacks->click; }
        void setClickCallback(ClickCallback callback) { _callbacks->click = std::move(callback); }
        WheelCallback getWheelCallback() const { return _callbacks->wheel; }
        void setWheelCallback(WheelCallback callback) { _callbacks->wheel = std::move(callback); }
        KeyCallback getKeyCallback() const { return _callbacks->key; }
        void setKeyCallback(KeyCallback callback) { _callbacks->key = std::move(callback); }

        void addChild(Component* child, bool show);
        void removeChild(Component* child);
        void removeChild(unsigned int index);
        Component* getChild(unsigned int index) const;
        unsigned int getChildIndex(Component* child) const;
        unsigned int getChildCount() const { return unsigned(_children.getSize()); }

        void loadWithChildren();
        void unloadWithChildren();
        void reload();
        void updateZDepth();
        void bringToForeground();
        void focusWindow();
        qvMaths::Point getCoordRelativeFromAbsolute(const qvMaths::Point& point);
        qvMaths::Point getCoordAbsoluteFromRelative(const qvMaths::Point& point);
        qvImages::Image paintToImage(bool wholeWindow);
        void simulateEvent(const InputDescriptor& input);

    protected:
        // Descendants: the direct children in order, then each child's own collection.
        virtual void _retrieveChildren(std::vector<Component*>& list);
        // What showing an unloaded component does first: loads it with its children, lays them out and
        // repaints.
        void _loadForShowing();
        // The back-ends ask this when the platform wants a window closed.
        bool _unloadCloseRequest();
        // Null when the system has no back-end.
        ComponentUtils* _utils() const;

        struct Callbacks
        {
            CloseCallback close;
            VisibilityCallback visibility;
            ClickCallback click;
            WheelCallback wheel;
            KeyCallback key;
        };

        Layout* _layout = nullptr;
        Theme* _theme = nullptr;
        Font* _font = nullptr;
        Callbacks* _callbacks;
        float _minWidth = -1.f;
        float _minHeight = -1.f;
        float _maxWidth = -1.f;
        float _maxHeight = -1.f;
        qvMaths::Rectangle _area;
        float _ratio = -1.f;
        COMPONENT_TYPE _componentType = WINDOW;
        MainSystem* _parentSystem;
        Component* _parentComponent = nullptr;
        qvMemory::BufferCast<Component*> _children;
        qvMemory::String _name;
        qvMemory::String _label;
        void* _userData = nullptr;
        uint32_t _zDepth = 0;
        bool _loaded = false;
        bool _enabled = true;
        bool _visibleOnLoad = true;

    private:
        float clampWidth(float width) const;
        float clampHeight(float height) const;
        // Clamps, fits the ratio, stores and tells the window.
        void applySize(float width, float height);
        // The area with the size rules applied, then the layout and the window told.
        void storeArea(const qvMaths::Rectangle& area);
        void applyArea();
    };
}
