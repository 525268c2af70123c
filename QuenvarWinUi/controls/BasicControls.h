#pragma once

#include <QuenvarWinUi/Component.h>

#include <functional>

namespace qvWinUi
{
    class Image;

    class QV_WINUI_API Button : public Component
    {
    public:
        using ClickCallback = std::function<void(Button*)>;
        explicit Button(MainSystem* system) : Component(system) { _componentType = BUTTON; }
        void setButtonClickCallback(ClickCallback callback) { _clickCallback = std::move(callback); }
        ClickCallback getButtonClickCallback() const { return _clickCallback; }

    protected:
        ClickCallback _clickCallback;
    };

    // The checked state lives in the back-end.
    class QV_WINUI_API CheckBox : public Component
    {
    public:
        using CheckCallback = std::function<void(CheckBox*)>;
        explicit CheckBox(MainSystem* system) : Component(system) { _componentType = CHECK_BOX; }
        void setCheckCallback(CheckCallback callback) { _checkCallback = std::move(callback); }
        CheckCallback getCheckCallback() const { return _checkCallback; }
        virtual bool isChecked() = 0;
        virtual void setChecked(bool checked) = 0;

    protected:
        CheckCallback _checkCallback;
    };

    // Layouts place children inside the frame, below the label.
    class QV_WINUI_API GroupBox : public Component
    {
    public:
        explicit GroupBox(MainSystem* system) : Component(system) { _componentType = GROUP_BOX; }
        float getLayoutAllowedWidth() override;
        float getLayoutAllowedHeight() override;
        float getLayoutAllowedOffsetX() override { return 10.f; }
        float getLayoutAllowedOffsetY() override { return _labelSize.y + 7.f; }
        qvMaths::Point getLabelSize() const { return _labelSize; }

    protected:
        // Measured by the back-end with the component's font.
        qvMaths::Point _labelSize;
    };

    class QV_WINUI_API Static : public Component
    {
    public:
        explicit Static(MainSystem* system) : Component(system) { _componentType = STATIC; }
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
        ALIGNMENT getAlignHorizontal() const { return _alignHorizontal; }
        ALIGNMENT getAlignVertical() const { return _alignVertical; }
        bool getWordWrap() const { return _wordWrap; }
        virtual void setAlignHorizontal(ALIGNMENT alignment) { _alignHorizontal = alignment; }
        virtual void setAlignVertical(ALIGNMENT alignment) { _alignVertical = alignment; }
        virtual void setWordWrap(bool wordWrap) { _wordWrap = wordWrap; }

    protected:
        ALIGNMENT _alignHorizontal = ALIGNMENT::CENTER;
        ALIGNMENT _alignVertical = ALIGNMENT::CENTER;
        bool _wordWrap = true;
    };

    class QV_WINUI_API ProgressBar : public Component
    {
    public:
        explicit ProgressBar(MainSystem* system) : Component(system) { _componentType = PROGRESS_BAR; }
    };

    class QV_WINUI_API ImageDisplay : public Component
    {
    public:
        explicit ImageDisplay(MainSystem* system) : Component(system) { _componentType = IMAGE_DISPLAY; }
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
        Image* getImage() const { return _image; }
        IMAGE_DISPLAY_METHOD getDisplayMethod() const { return _displayMethod; }
        virtual void setImage(Image* image) { _image = image; }
        virtual void setDisplayMethod(IMAGE_DISPLAY_METHOD method) { _displayMethod = method; }

    protected:
        // Owned by the image manager.
        Image* _image = nullptr;
        IMAGE_DISPLAY_METHOD _displayMethod = STRETCH;
    };

    class QV_WINUI_API Window : public Component
    {
    public:
        using MouseLeaveCallback = std::function<void(Window*, qvMaths::Point)>;
        using ResizeCallback = std::function<void(Window*)>;

        explicit Window(MainSystem* system);
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;

        void setMouseLeaveCallback(MouseLeaveCallback callback) { _mouseLeaveCallback = std::move(callback); }
        MouseLeaveCallback getMouseLeaveCallback() const { return _mouseLeaveCallback; }
        // Runs after every size change, once the component has its new size and updated its layout.
        void setResizeCallback(ResizeCallback callback) { _resizeCallback = std::move(callback); }
        ResizeCallback getResizeCallback() const { return _resizeCallback; }
        // Read when the native window is created: set it before loading.
        void setNoBorder(bool noBorder) { _noBorder = noBorder; }
        bool getNoBorder() const { return _noBorder; }

        virtual bool isMaximized() { return false; }
        virtual bool isFullscreen() { return false; }
        // The native window handle (an HWND on Win32); null in the model.
        virtual void* getHwnd() { return nullptr; }
        virtual qvMemory::String getCanvasId() { return qvMemory::String(); }
        virtual void setIcon(const qvImages::ImageView& image) = 0;
        virtual void setMaximized(bool maximized, bool fullscreen) = 0;
        // A picture a renderer drew for the window, for a platform where what it presents into a child
        // window does not reach the screen: the window shows it, from any thread, until the next one comes
        // (mip 0 of 8-bit RGBA or BGRA, top row first). Nothing in the model.
        virtual void showPresentedPicture(const qvImages::ImageView& picture) { (void)picture; }

    protected:
        MouseLeaveCallback _mouseLeaveCallback;
        ResizeCallback _resizeCallback;
        bool _noBorder = false;
    };
}
