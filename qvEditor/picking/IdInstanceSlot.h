#pragma once

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>

namespace qvEditor
{
    // Per drawn entity, four unsigned words for the picking shaders: its graph id (0 when unregistered),
    // whether it is the selected entity, whether its parent is the selected node, and 0. Word 2 stays 0
    // while no node is selected, so nothing is tinted while nothing is selected.
    class IdInstanceSlot : public qvGraphics::ShaderInstanceCustomSlot
    {
    public:
        static constexpr const char* TYPE_NAME = "PickingId";
        static constexpr const char* SEMANTIC_NAME = "PICKINGID";
        static constexpr unsigned int BYTE_SIZE = 16;

        IdInstanceSlot()
        {
            _typeName = TYPE_NAME;
            _semanticName = SEMANTIC_NAME;
        }

        unsigned int getDataByteSize() override { return BYTE_SIZE; }
        // Graphics thread, while a frame renders.
        void fillDataBuffer(qvGraphics::Entity* entity, void* destination) override;
    };
}
