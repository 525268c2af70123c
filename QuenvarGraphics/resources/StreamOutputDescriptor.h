#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvGraphics
{
    // One stream-output declaration entry of a geometry program: which components of which output semantic
    // go to which stream and output slot.
    class QV_GRAPHICS_API StreamOutputDescriptor : public qvExport::Exportable
    {
    public:
        void exportClassToTree(qvExport::Node* node) override;
        // Each key only when present as an integer (the semantic as a string, stored in upper case); the
        // 8-bit fields keep the low 8 bits.
        void importClassFromTree(qvExport::Node* node) override;

        uint32_t _stream = 0;
        qvMemory::String _semantic;
        uint32_t _semanticIndex = 0;
        uint8_t _startComponent = 0;
        uint8_t _componentCount = 0;
        uint8_t _outputSlot = 0;
    };
}
