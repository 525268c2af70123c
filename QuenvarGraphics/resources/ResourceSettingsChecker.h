#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    // The rules every back-end applies to buffer and texture settings, so that all of them refuse the same
    // settings with the same messages. Refusals are logged with the resource's name; the caller acts on them.
    class QV_GRAPHICS_API ResourceSettingsChecker
    {
    public:
        ResourceSettingsChecker() = delete;

        // cpuData: the resource's CPU data, null when it has none.
        static bool checkCreationSettings(BUFFER_USAGE usage, BUFFER_BIND_FLAG bindFlags,
                                          BUFFER_CPU_ACCESS_FLAG cpuAccess, const void* cpuData,
                                          const qvMemory::StringView& resourceName);
        static bool checkMapRequest(const MapRequestDescriptor& request, BUFFER_USAGE usage, bool isTexture,
                                    const qvMemory::StringView& name);
        // True when the resource cannot be mapped itself and a staging copy must be mapped in its place.
        static bool needsStagingCopyForMap(const MapRequestDescriptor& request, BUFFER_USAGE usage,
                                           BUFFER_CPU_ACCESS_FLAG cpuAccess, const qvMemory::StringView& name);
    };
}
