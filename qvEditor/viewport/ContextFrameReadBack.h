#pragma once

#include <QuenvarImages/Image.h>

namespace qvGraphics
{
    class RenderContext;
}

namespace qvEditor
{
    // Graphics thread. Mip 0 of the context's back buffer as the context's next frame leaves it: the frame is
    // drawn again with the active compositor and read before it is presented. A swap chain discards what it
    // presented, so between two turns its buffer holds no picture (under Wine it reads as black).
    qvImages::Image drawAndReadBackBuffer(qvGraphics::RenderContext* context);
}
