#pragma once

#include <QuenvarGraphics/scene/RenderStrategy.h>

namespace qvTestSupport
{
    // Hands a render queue the records a test lays out, as a strategy would bake them.
    class ScriptedRenderStrategy : public qvGraphics::RenderStrategy
    {
    public:
        qvGraphics::RenderCommandQueue bakeRenderCommandQueue(qvGraphics::Shader*, bool) override { return records; }
        void updateAddRenderSlot(qvGraphics::Entity*, const qvGraphics::EntityRenderInfoSlot*) override {}
        void updateEraseRenderSlot(qvGraphics::Entity*, const qvGraphics::EntityRenderInfoSlot*) override {}

        qvGraphics::RenderCommandQueue records;
    };
}
