/*
 * Fills the shared GL function table by asking WGL for each name and falling back to opengl32.dll.
 * A GL context must be current on the calling thread beforehand, since wglGetProcAddress resolves
 * names for the current context.
 */
#include <QuenvarGraphics/gles/wgl/GlLoader.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarMemory/String.h>

#include <windows.h>

namespace qvGraphics::gles
{
    namespace
    {
        void* lookUp(const char* name)
        {
            PROC found = wglGetProcAddress(name);
            // The signed integer form lets -1 be compared alongside the small values.
            const auto value = reinterpret_cast<intptr_t>(found);
            // WGL answers these for functions it does not hand out, among them every GL 1.1 function,
            // which the system library exports itself.
            if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
                found = GetProcAddress(LoadLibraryA("opengl32.dll"), name);
            // Null when both lookups fail, which fillGlFunctions counts if the entry is required.
            return reinterpret_cast<void*>(found);
        }
    }

    bool loadGlFunctions()
    {
        const char* missing = nullptr;
        if (fillGlFunctions(gl(), &lookUp, &missing) == 0)
            return true;
        LogManager::getInstanceRef().log(qvMemory::String("The OpenGL entry point ") + missing +
                                             " could not be found. The OpenGL back-end cannot run without it.",
                                         "GlesRenderer");
        return false;
    }
}
