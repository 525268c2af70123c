/*
 * Forwards font and cursor requests to a system's ComponentUtils, and keeps the pixels an image is
 * loaded from. Without a ComponentUtils the font and cursor calls give an empty list, a default
 * point or do nothing. An Image makes its PixelSource on first use through source(); the setters
 * fill it and _getImageData picks which pixels load gets.
 */
#include <QuenvarWinUi/Resources.h>

#include <QuenvarWinUi/MainSystem.h>

namespace qvWinUi
{
    qvMemory::BufferCast<qvMemory::String> FontUtils::getAvailableFontFaces(MainSystem* system)
    {
        if (system == nullptr)
            system = MainSystem::getInstanceIfExisting();
        ComponentUtils* utils = system != nullptr ? system->getComponentUtils() : nullptr;
        if (utils == nullptr)
            return qvMemory::BufferCast<qvMemory::String>();
        return utils->getAvailableFontFaces();
    }

    qvMaths::Point CursorUtils::getCursorPosition()
    {
        ComponentUtils* utils = MainSystem::getInstance()->getComponentUtils();
        return utils != nullptr ? utils->getCursorPosition() : qvMaths::Point();
    }

    void CursorUtils::setCursorPosition(const qvMaths::Point& position)
    {
        if (ComponentUtils* utils = MainSystem::getInstance()->getComponentUtils())
            utils->setCursorPosition(position);
    }

    // Frees the pixel source alone: the derived part is already gone here, so a virtual call to
    // unload could no longer reach it.
    Image::~Image()
    {
        delete _source;
        _source = nullptr;
    }

    Image::PixelSource& Image::source()
    {
        if (_source == nullptr)
        {
            _source = new PixelSource();
            // Gives _getImageData a view to return before any setter has run.
            _source->view = qvImages::ImageView(_source->owned);
        }
        return *_source;
    }

    void Image::setFromImage(const qvImages::ImageView& view) { source().view = view; }

    void Image::setFromImageCopy(const qvImages::ImageView& view) { source().owned = qvImages::Image(view); }

    void Image::setFromImageForward(qvImages::Image&& image) { source().owned = std::move(image); }

    qvImages::ImageView Image::_getImageData()
    {
        PixelSource& pixels = source();
        if (pixels.owned.getDataByteSize() != 0)
            return qvImages::ImageView(pixels.owned);
        return pixels.view;
    }
}
