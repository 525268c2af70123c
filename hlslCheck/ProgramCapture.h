#pragma once

// Every program the engine asks its back-end to compile, kept as the back-end received it: a null back-end
// whose programs note their sources and the program's settings before they "compile".

#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <testSupport/nullGraphics/NullProgram.h>
#include <testSupport/nullGraphics/NullRenderer.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace qvHlslCheck
{
    struct CapturedProgram
    {
        std::string name;
        qvGraphics::ProgramSourcesHolder sources;
        bool crossCompilerDefines = false;
        // False for a text the back-end hands to the compiler itself, without the program's defines.
        bool compiledAsProgram = true;
    };

    // In the order the programs were first asked for; a program asked for again under its name with the same
    // sources and settings (a shared program reloaded, or a variant two effects both make) is kept once.
    class ProgramCapture
    {
    public:
        static ProgramCapture& instance();

        void add(CapturedProgram program);
        const std::vector<CapturedProgram>& programs() const { return _programs; }

    private:
        std::vector<CapturedProgram> _programs;
        std::unordered_set<std::string> _keys;
    };

    class CapturingProgram : public qvTestSupport::NullProgram
    {
    public:
        bool compileSources(const qvGraphics::ProgramSourcesHolder& sources) override;
    };

    class CapturingAllocator : public qvTestSupport::NullDataAllocator
    {
    public:
        qvGraphics::Program* createProgram() override { return new CapturingProgram(); }
    };

    // Starts the renderer's main system on the capturing back-end, named as the given Direct3D back-end.
    bool startCapturingRenderer(qvGraphics::RENDERING_API api);
    void stopCapturingRenderer();
}
