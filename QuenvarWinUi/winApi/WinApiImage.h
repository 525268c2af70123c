#pragma once

#include <QuenvarWinUi/Resources.h>
#include <QuenvarWinUi/winApi/WinApiHeaders.h>

#include <vector>

namespace qvWinUi
{
    namespace winApi
    {
        class WinApiImage;

        // Told when an image's bitmap is made or released, and when the image goes away.
        class QV_WINUI_API WinApiImageLoadListener
        {
        public:
            virtual ~WinApiImageLoadListener() = default;
            virtual void onImageLoaded(WinApiImage* image) = 0;
            virtual void onImageUnloaded(WinApiImage* image) = 0;
            // The image is being destroyed: drop every pointer to it.
            virtual void onImageDestroyed(WinApiImage* image) = 0;
        };

        class QV_WINUI_API WinApiImage : public Image
        {
        public:
            ~WinApiImage() override;
            uint32_t getWidth() override;
            uint32_t getHeight() override;
            // False when the bitmap exists already or there are no pixels.
            bool load() override;
            void unload() override;

            HBITMAP getBitmap() const { return _bitmap; }
            bool getHasAlpha() const { return _hasAlpha; }
            // Not owned; a listener removes itself before it goes.
            void addListener(WinApiImageLoadListener* listener);
            void removeListener(WinApiImageLoadListener* listener);

        private:
            template <class Notify>
            void tellListeners(Notify notify);

            std::vector<WinApiImageLoadListener*> _listeners;
            HBITMAP _bitmap = nullptr;
            bool _hasAlpha = false;
        };
    }
}
