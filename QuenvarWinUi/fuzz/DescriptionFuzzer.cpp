// libFuzzer entry of the UI description reader: every input is read as a component, a layout (grid and
// relative descriptions) and an interface, on the recording back-end; the sanitizers report what goes wrong.
// A layout needs a parent without one: "fuzzParent" is made again before each input. The UI system
// restarts now and then so that the components made from earlier inputs do not pile up.
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/ContentLoader.h>
#include <QuenvarWinUi/MainSystem.h>

#include <testSupport/RecordingUiBackEnd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static unsigned int runs = 0;
    if (runs++ % 256 == 0)
    {
        qvWinUi::MainSystem::kill();
        qvTestSupport::UiJournal::instance().reset();
        qvWinUi::MainSystem::setBackEndFactory(&qvTestSupport::RecordingWindowingSystem::create);
        qvWinUi::MainSystem::getInstance()->initialize();
    }
    qvTestSupport::UiJournal::instance().reset();
    qvWinUi::ComponentManager* components = qvWinUi::MainSystem::getInstance()->getComponentManager();
    components->erase("fuzzParent");
    components->createOrRetrieve("fuzzParent", qvWinUi::WINDOW);

    using qvWinUi::ContentLoader;
    const qvMemory::StringView text(reinterpret_cast<const char*>(data), size);
    ContentLoader::processComponentSources(text);
    ContentLoader::processLayoutSources(text);
    ContentLoader::processInterfaceSources(text);
    return 0;
}
