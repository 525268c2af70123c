#pragma once

#include <QuenvarImages/Image.h>
#include <QuenvarImages/ImageView.h>

namespace qvGraphics
{
    // The image a texture was last set from: the caller's memory as a view, or an image the texture owns.
    struct TextureSourceImage
    {
        qvImages::Image _image;
        qvImages::ImageView _view;
        bool _useView = false;

        qvImages::ImageView getView() const { return _useView ? _view : qvImages::ImageView(_image); }
    };
}
