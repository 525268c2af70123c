/*
 * Copies the built-in program tables of the two Direct3D back-ends into CapturedProgram objects
 * and hands each one to the shared ProgramCapture instance, the Direct3D 11 table first.
 */
#include <hlslCheck/BackEndPrograms.h>
#include <hlslCheck/ProgramCapture.h>

#include <QuenvarGraphics/dx11/portable/Dx11BuiltInTexts.h>
#include <QuenvarGraphics/dx12/portable/Dx12BuiltInTexts.h>

#include <string>

namespace qvHlslCheck
{
    namespace
    {
        void addTable(const char* backEnd, const qvGraphics::dx11::HlslBuiltInProgram* table, size_t count)
        {
            for (size_t i = 0; i < count; ++i)
            {
                const qvGraphics::dx11::HlslBuiltInProgram& row = table[i];
                CapturedProgram program;
                // The back-end goes in front, so rows of the same name in the two tables still get
                // different names.
                program.name = std::string(backEnd) + " " + row.programName;
                // A null text means the row has no such stage; that source of the fresh program is
                // then left unset.
                if (row.vertex != nullptr)
                    program.sources.setVertexMemory(row.vertex);
                if (row.pixel != nullptr)
                    program.sources.setPixelMemory(row.pixel);
                if (row.compute != nullptr)
                    program.sources.setComputeMemory(row.compute);
                if (row.raytracing != nullptr)
                    program.sources.setRaytracingMemory(row.raytracing);
                program.compiledAsProgram = row.compiledAsProgram;
                ProgramCapture::instance().add(std::move(program));
            }
        }
    }

    void addBackEndPrograms()
    {
        // addTable reads both tables through the dx11 row type, so a change to that type concerns
        // both back-ends.
        addTable("Direct3D 11", qvGraphics::dx11::dx11BuiltInPrograms, qvGraphics::dx11::DX11_BUILT_IN_PROGRAM_COUNT);
        addTable("Direct3D 12", qvGraphics::dx12::dx12BuiltInPrograms, qvGraphics::dx12::DX12_BUILT_IN_PROGRAM_COUNT);
    }
}
