#pragma once

#include <QuenvarImages/ImageView.h>

namespace qvEditor
{
    // The main window's 32 x 32 RGB8 icon, over pixels made once for the whole process.
    qvImages::ImageView getEditorIcon();
}
