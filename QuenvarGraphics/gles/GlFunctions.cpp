/*
 * Holds the one table of GL entry points and fills it by looking up each listed name, counting the
 * required ones that were not found.
 */
#include <QuenvarGraphics/gles/GlFunctions.h>

#include <cstring>
#include <type_traits>

namespace qvGraphics::gles
{
    // The table is created on the first call and starts with null entries. Callers get a reference
    // to the same object each time, so a change made through it is seen by every call site.
    GlFunctions& gl()
    {
        static GlFunctions table;
        return table;
    }

    int fillGlFunctions(GlFunctions& table, GlProcLookup lookup, const char** firstMissing)
    {
        int missing = 0;
        auto fill = [&](auto& entry, const char* name) {
            // The entry is taken by reference, so decltype gives a reference type that must be
            // stripped before the cast to the entry's own function pointer type. The result is
            // stored even when null, so a refill replaces whatever the entry held.
            entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(lookup(name));
            // A driver without swap control still renders; every other entry is needed.
            if (entry == nullptr && std::strcmp(name, "wglSwapIntervalEXT") != 0)
            {
                // Tested before the count goes up, so only the first missing name in list order is
                // reported. It points to a string literal made by the macro and stays valid after
                // the call.
                if (missing == 0 && firstMissing != nullptr)
                    *firstMissing = name;
                ++missing;
            }
        };
#define QV_GL_FILL_ENTRY(ret, name, params) fill(table.name, #name);
        QV_GL_ENTRY_POINTS(QV_GL_FILL_ENTRY)
#undef QV_GL_FILL_ENTRY
        return missing;
    }
}
