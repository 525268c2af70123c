#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    // Told when a node's world placement changes. Nodes never delete their listeners, hence no virtual
    // destructor.
    class QV_GRAPHICS_API NodeChangeListener
    {
    public:
        virtual void onNodeChanged() = 0;

    protected:
        ~NodeChangeListener() = default;
    };
}
