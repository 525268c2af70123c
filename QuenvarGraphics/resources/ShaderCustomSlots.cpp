/*
 * Placeholder hooks write nothing into the buffer they are handed; filling one logs a warning that
 * names the declared kind, and a flag in each object keeps later fills silent.
 */
#include <QuenvarGraphics/resources/ShaderCustomSlots.h>

#include <QuenvarGraphics/LogManager.h>

namespace qvGraphics
{
    namespace
    {
        void warnOnce(bool& warned, const qvMemory::StringView& typeName, const char* slotKind, const char* source)
        {
            // The flag belongs to the calling slot, so two unset slots give two warnings, while
            // one filled repeatedly gives just one.
            if (warned)
                return;
            LogManager::getInstanceRef().log(qvMemory::String("Custom slot is being used but not properly initialized. TypeName found : '") +
                                                 typeName + "'. Check that the " + slotKind +
                                                 " slot is set after importing the shader.",
                                             source);
            warned = true;
        }
    }

    void ShaderPassCustomDummySlot::fillDataBuffer(void*)
    {
        warnOnce(_warned, _typeName, "pass", "ShaderPassCustomDummySlot");
    }

    void ShaderInstanceCustomDummySlot::fillDataBuffer(Entity*, void*)
    {
        warnOnce(_warned, _typeName, "instance", "ShaderInstanceCustomDummySlot");
    }
}
