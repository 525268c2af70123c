/*
 * Owns the GDI bitmap made from an image's pixels and tells registered listeners when it appears,
 * goes away or the image dies. Loading converts the pixels, records alpha and size, and only then
 * notifies, so a listener can query the image at once. The size is stored on the bitmap itself,
 * which makes both getters return 0 while nothing is loaded.
 */
#include <QuenvarWinUi/winApi/WinApiImage.h>

#include <QuenvarWinUi/winApi/BitmapConversion.h>
#include <QuenvarImages/PixelFormatUtils.h>

#include <algorithm>

namespace qvWinUi
{
    namespace winApi
    {
        template <class Notify>
        void WinApiImage::tellListeners(Notify notify)
        {
            // A listener may remove itself while it is told.
            const std::vector<WinApiImageLoadListener*> listeners = _listeners;
            for (WinApiImageLoadListener* listener : listeners)
                notify(listener);
        }

        WinApiImage::~WinApiImage()
        {
            if (_bitmap != nullptr)
                DeleteObject(_bitmap);
            // Cleared before the listeners are told, so one that asks for the bitmap gets null and
            // not a deleted handle.
            _bitmap = nullptr;
            tellListeners([this](WinApiImageLoadListener* listener) { listener->onImageUnloaded(this); });
            tellListeners([this](WinApiImageLoadListener* listener) { listener->onImageDestroyed(this); });
            _listeners.clear();
        }

        uint32_t WinApiImage::getWidth()
        {
            SIZE size = {0, 0};
            if (_bitmap == nullptr || !GetBitmapDimensionEx(_bitmap, &size))
                return 0;
            return uint32_t(size.cx);
        }

        uint32_t WinApiImage::getHeight()
        {
            SIZE size = {0, 0};
            if (_bitmap == nullptr || !GetBitmapDimensionEx(_bitmap, &size))
                return 0;
            return uint32_t(size.cy);
        }

        bool WinApiImage::load()
        {
            // An existing bitmap is kept, so changed pixels show up only after unload and another
            // load.
            if (_bitmap != nullptr)
                return false;
            const qvImages::ImageView data = _getImageData();
            if (data.getDataByteSize() == 0)
                return false;
            _bitmap = createBitmapFromImage(data);
            if (_bitmap == nullptr)
                return false;
            _hasAlpha = qvImages::PixelFormatUtils::hasAlpha(data.getFormat());
            // GDI does not fill in these dimensions on its own; without this call getWidth and
            // getHeight would report 0 for a loaded bitmap.
            SetBitmapDimensionEx(_bitmap, int(data.getWidth(0)), int(data.getHeight(0)), nullptr);
            tellListeners([this](WinApiImageLoadListener* listener) { listener->onImageLoaded(this); });
            return true;
        }

        void WinApiImage::unload()
        {
            if (_bitmap != nullptr)
                DeleteObject(_bitmap);
            _bitmap = nullptr;
            // Listeners are told even when there was no bitmap to release.
            tellListeners([this](WinApiImageLoadListener* listener) { listener->onImageUnloaded(this); });
        }

        void WinApiImage::addListener(WinApiImageLoadListener* listener)
        {
            if (listener != nullptr && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
                _listeners.push_back(listener);
        }

        void WinApiImage::removeListener(WinApiImageLoadListener* listener)
        {
            // Removing a listener that is not registered changes nothing.
            _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
        }
    }
}
