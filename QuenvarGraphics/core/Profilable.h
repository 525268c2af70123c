#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/core/Profiling.h>

namespace qvGraphics
{
    // Gives an object (every compositor pass) an optional profiler made by the back-end; without one (the
    // OpenGL back-end) every profiling operation does nothing.
    class QV_GRAPHICS_API ProfilableClass
    {
    public:
        ProfilableClass();
        // A copy gets a profiler of its own: the helper is never shared, so never deleted twice.
        ProfilableClass(const ProfilableClass& other);
        ProfilableClass& operator=(const ProfilableClass& other);
        virtual ~ProfilableClass();

        // Around the object's work.
        void prepareProfiling();
        void endProfiling();
        // The callback is handed to the helper whatever the flag.
        void setHasToProfile(bool hasToProfile, ProfilingHelper::InfosCallback callback);
        void setDataToProfile(bool value, ProfilableData data);
        // Null without a helper.
        ProfilingInfosHolder* getLastProfiledData();

    protected:
        ProfilingHelper* _profilingHelper;
        bool _hasToProfile = false;
    };

    // An object's measurement around the whole of a piece of its work, whichever way the work ends.
    class ProfilingScope
    {
    public:
        explicit ProfilingScope(ProfilableClass& profiled) : _profiled(profiled) { _profiled.prepareProfiling(); }
        ~ProfilingScope() { _profiled.endProfiling(); }
        ProfilingScope(const ProfilingScope&) = delete;
        ProfilingScope& operator=(const ProfilingScope&) = delete;

    private:
        ProfilableClass& _profiled;
    };
}
