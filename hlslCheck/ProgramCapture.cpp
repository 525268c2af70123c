/*
 * Puts a recording step in front of the null back-end. Starting the renderer installs a factory
 * whose allocator makes recording programs; each one copies its sources and settings into a
 * process-wide store and then hands over to the null compile. The store builds one string key per
 * program and drops repeats, so callers read a list without duplicates. It outlives the renderer,
 * so the list can still be read after the stop.
 */
#include <hlslCheck/ProgramCapture.h>

#include <QuenvarGraphics/core/BackEnds.h>
#include <QuenvarGraphics/core/Configuration.h>
#include <QuenvarGraphics/core/MainSystem.h>

#include <testSupport/EngineText.h>
#include <testSupport/RecordingUiBackEnd.h>
#include <testSupport/nullGraphics/NullLibraryProbe.h>


namespace qvHlslCheck
{
    namespace
    {
        using qvTestSupport::textOf;

        // The name, every stage's text and defines and the settings, each field closed by a character no text
        // holds.
        std::string keyOf(const CapturedProgram& program)
        {
            // A define list in another order, or a changed program name, gives a different key and
            // so a second entry.
            const qvGraphics::ProgramSourcesHolder& s = program.sources;
            std::string key = program.name + '\x05' + (program.crossCompilerDefines ? "1" : "0");
            key += program.compiledAsProgram ? "1" : "0";
            const qvMemory::StringView texts[] = {s.getVertexMemory(),   s.getHullMemory(),    s.getDomainMemory(),
                                                  s.getGeometryMemory(), s.getPixelMemory(),   s.getComputeMemory(),
                                                  s.getRaytracingMemory()};
            const qvGraphics::ProgramSourcesHolder::MacroList* defines[] = {
                &s.getDefineMacrosVertex(),   &s.getDefineMacrosHull(),    &s.getDefineMacrosDomain(),
                &s.getDefineMacrosGeometry(), &s.getDefineMacrosPixel(),   &s.getDefineMacrosCompute(),
                &s.getDefineMacrosRaytracing()};
            // Both arrays list the stages in the same order, since one index picks a stage's text
            // and its defines.
            for (unsigned int stage = 0; stage < 7; ++stage)
            {
                key += textOf(texts[stage]) + '\x01';
                for (const qvGraphics::MacroEntry& define : *defines[stage])
                    key += textOf(define._name) + '\x02' + textOf(define._value) + '\x03';
                key += '\x04';
            }
            return key;
        }

        qvTestSupport::NullLibraryProbe probe;
    }

    ProgramCapture& ProgramCapture::instance()
    {
        static ProgramCapture capture;
        return capture;
    }

    void ProgramCapture::add(CapturedProgram program)
    {
        // The key is made before the move below empties the program.
        if (!_keys.insert(keyOf(program)).second)
            return;
        _programs.push_back(std::move(program));
    }

    bool CapturingProgram::compileSources(const qvGraphics::ProgramSourcesHolder& sources)
    {
        // Recorded before the null compile, so its result has no say in what is kept;
        // compiledAsProgram stays true here.
        CapturedProgram captured;
        captured.name = textOf(getResourceName());
        captured.sources = sources;
        captured.crossCompilerDefines = getActivateCrossCompilerDefines();
        ProgramCapture::instance().add(std::move(captured));
        return NullProgram::compileSources(sources);
    }

    bool startCapturingRenderer(qvGraphics::RENDERING_API api)
    {
        // The factories and the probe are set before initialize, which has to find them in place.
        qvWinUi::MainSystem::setBackEndFactory(qvTestSupport::RecordingWindowingSystem::create);
        qvGraphics::MainSystem& system = qvGraphics::MainSystem::getInstanceRef();
        system.setLibraryProbe(&probe);
        system.setRendererFactory([](qvGraphics::RENDERING_API wanted) -> qvGraphics::Renderer* {
            return new qvTestSupport::NullRenderer(wanted, true, new CapturingAllocator());
        });
        qvGraphics::Configuration configuration;
        configuration.setWantedApi(api);
        return system.initialize(configuration);
    }

    void stopCapturingRenderer() { qvGraphics::MainSystem::kill(); }
}
