// libFuzzer entry of the script-object reader: every value it rebuilds must write out again as bytes that
// read back.
#include <QuenvarScripts/Environment.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
    qvScripts::Environment& environment()
    {
        static qvScripts::Environment* made = [] {
            auto* environment = new qvScripts::Environment();
            environment->setEnvironmentFor(qvScripts::INTERPRETER::LUA);
            // A registered type name, so that named user object records find a metatable.
            environment->setUserType("qvGraphics.Camera");
            // And one whose objects hold their value, so that value records find one too.
            environment->setUserType("qvMaths.Vector")->setValueLayout(4 * sizeof(float), alignof(float), {});
            return environment;
        }();
        return *made;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvScripts::Environment& receiver = environment();
    const qvScripts::ScriptObjectReference value =
        receiver.deserializeScriptObject(qvMemory::BufferView<unsigned char>(const_cast<uint8_t*>(data), size));
    if (value.getInterpreterReference() != nullptr)
    {
        qvMemory::Buffer written = receiver.serializeScriptObject(value, false);
        const qvScripts::ScriptObjectReference again =
            receiver.deserializeScriptObject(qvMemory::BufferView<unsigned char>(written.getData(), written.getSize()));
        if (!written.empty() && again.getInterpreterReference() == nullptr)
            std::abort();
    }
    static unsigned int runs = 0;
    if (++runs % 256 == 0)
        receiver.requestGarbageCollection();
    return 0;
}
