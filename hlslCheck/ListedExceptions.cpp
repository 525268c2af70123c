#include <hlslCheck/ListedExceptions.h>

#include <cstdlib>
#include <fstream>
#include <vector>

namespace qvHlslCheck
{
    namespace
    {
        // Keep it short: a fault of the text is mended, never listed here.
        const std::vector<ListedException> EXCEPTIONS = {
            // glslang's HLSL front end has none of the raytracing library types, which the library compiler
            // (target lib_6_3) has: these texts are refused for the type's name alone.
            {"editor defaults: raytracing", "", "'declaration' : Expected", "RaytracingAccelerationStructure scene",
             "glslang knows no RaytracingAccelerationStructure; the library compiler takes it"},
            {"Direct3D 12 QUENVAR_HIT_PROGRAM", "rchit", "'function parameter list' : Expected",
             "BuiltInTriangleIntersectionAttributes attr",
             "glslang knows no BuiltInTriangleIntersectionAttributes; the library compiler takes it"},
        };

        // The source line the first "ERROR: <file>:<line>:" of the output points at; empty without one.
        std::string firstErrorLine(const std::string& output, const std::string& file)
        {
            const std::string marker = "ERROR: " + file + ":";
            const size_t at = output.find(marker);
            if (at == std::string::npos)
                return "";
            const long line = std::strtol(output.c_str() + at + marker.size(), nullptr, 10);
            std::ifstream in(file);
            std::string text;
            for (long i = 0; i < line && std::getline(in, text); ++i)
            {
            }
            return line > 0 ? text : "";
        }
    }

    const ListedException* findListedException(const std::string& program, const std::string& stage, const std::string& output,
                                               const std::string& file)
    {
        for (const ListedException& entry : EXCEPTIONS)
            if (program.rfind(entry.program, 0) == 0 && (entry.stage[0] == '\0' || stage == entry.stage) &&
                output.find(entry.message) != std::string::npos &&
                firstErrorLine(output, file).find(entry.construct) != std::string::npos)
                return &entry;
        return nullptr;
    }

    const ListedException* listedExceptions(size_t& count)
    {
        count = EXCEPTIONS.size();
        return EXCEPTIONS.data();
    }
}
