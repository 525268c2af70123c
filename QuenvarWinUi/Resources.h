#pragma once

#include <QuenvarWinUi/WinUiApi.h>
#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>
#include <QuenvarMaths/Point.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

namespace qvWinUi
{
    class MainSystem;

    // A font whose native object the back-end makes. Setters only store: a loaded font shows a change after
    // reload.
    class QV_WINUI_API Font
    {
    public:
        Font() = default;
        Font(const Font&) = delete;
        Font& operator=(const Font&) = delete;
        virtual ~Font() = default;
        // Creates the native font; returns and stores whether it exists.
        virtual bool load() = 0;
        virtual void unload() = 0;

        const qvMemory::String& getName() const { return _name; }
        const qvMemory::String& getFaceName() const { return _faceName; }
        uint32_t getSize() const { return _size; }
        bool getDefault() const { return _default; }
        bool getReadyForUse() const { return _readyForUse; }
        void setName(const qvMemory::StringView& name) { _name = name; }
        void setFaceName(const qvMemory::StringView& faceName) { _faceName = faceName; }
        void setSize(uint32_t size) { _size = size; }
        // The system's message font: face name and size are then ignored.
        void setDefault(bool isDefault) { _default = isDefault; }
        void reload()
        {
            unload();
            load();
        }

    protected:
        qvMemory::String _name;
        qvMemory::String _faceName;
        uint32_t _size = 10;
        bool _default = false;
        bool _readyForUse = false;
    };

    class QV_WINUI_API FontUtils
    {
    public:
        FontUtils() = delete;
        // Through the given system's back-end; for nullptr the process-wide system's, or an empty list when
        // there is none (or it has no back-end).
        static qvMemory::BufferCast<qvMemory::String> getAvailableFontFaces(MainSystem* system);
    };

    class QV_WINUI_API Cursor
    {
    public:
        Cursor() = default;
        Cursor(const Cursor&) = delete;
        Cursor& operator=(const Cursor&) = delete;
        virtual ~Cursor() = default;
        virtual bool load() = 0;
        virtual void unload() = 0;
        // Shows this cursor and remembers the one it replaces.
        virtual void activate() = 0;
        // Shows the remembered cursor again.
        virtual void deactivate() = 0;

        qvMemory::StringView getName() const { return _name; }
        void setName(const qvMemory::StringView& name) { _name = name; }

    protected:
        qvMemory::String _name;
    };

    // Mouse position in screen coordinates, through the process-wide system (it must be initialised).
    class QV_WINUI_API CursorUtils
    {
    public:
        CursorUtils() = delete;
        static qvMaths::Point getCursorPosition();
        static void setCursorPosition(const qvMaths::Point& position);
    };

    // A named image shown by controls. Owned pixels take precedence over a borrowed view.
    class QV_WINUI_API Image
    {
    public:
        Image() = default;
        Image(const Image&) = delete;
        Image& operator=(const Image&) = delete;
        virtual ~Image();
        // Of the native bitmap, 0 when not loaded.
        virtual uint32_t getWidth() = 0;
        virtual uint32_t getHeight() = 0;
        // False without pixels.
        virtual bool load() = 0;
        virtual void unload() = 0;

        qvMemory::StringView getName() const { return _name; }
        void setName(const qvMemory::StringView& name) { _name = name; }
        bool getHidden() const { return _hidden; }
        void setHidden(bool hidden) { _hidden = hidden; }

        // Borrows the pixels: the caller keeps them alive while the image may be loaded.
        void setFromImage(const qvImages::ImageView& view);
        void setFromImageCopy(const qvImages::ImageView& view);
        void setFromImageForward(qvImages::Image&& image);
        bool reload()
        {
            unload();
            return load();
        }

    protected:
        // What the back-end's load builds its bitmap from.
        qvImages::ImageView _getImageData();

        qvMemory::String _name;

    private:
        struct PixelSource
        {
            qvImages::Image owned;
            qvImages::ImageView view;
        };
        PixelSource& source();

        PixelSource* _source = nullptr;
        bool _hidden = false;
    };
}
