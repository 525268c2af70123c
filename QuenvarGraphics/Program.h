#pragma once

#include <QuenvarGraphics/GraphicsApi.h>
#include <QuenvarGraphics/Resource.h>
#include <QuenvarMemory/String.h>

#include <cstdint>
#include <vector>

namespace qvGraphics
{
    // One input of a program's first stage: a semantic name and its index.
    struct QV_GRAPHICS_API ProgramSemanticEntry
    {
        qvMemory::String name;
        unsigned int index = 0;
    };

    // A shader program. Compilation belongs to the back-ends, which also fill the input semantics they read
    // from the compiled vertex stage; the program manager numbers programs in creation order (the render
    // strategy sorts by that number).
    class QV_GRAPHICS_API Program : public Resource
    {
    public:
        uint32_t getId() const { return _id; }
        const std::vector<ProgramSemanticEntry>& getInputSemantics() const { return _inputSemantics; }

    protected:
        Program() { _resourceType = PROGRAM; }

        std::vector<ProgramSemanticEntry> _inputSemantics;

    private:
        friend class ProgramManager;

        uint32_t _id = 0;
    };
}
