/*
 * The owner fills subresources when it loads; map() then hands out a pointer straight into those
 * bytes, so writes through it are kept without any copy back. The vectors must not be resized
 * while a map is in use, as that could leave the pointer dangling.
 */
#pragma once

#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <string>
#include <vector>

namespace qvTestSupport
{
    // What the null back-end keeps "on the GPU" for a texture or buffer: the bytes of each subresource, with
    // the map rules every back-end applies (one map at a time, the settings checker's refusals and staging
    // decisions, journaled).
    class NullGpuMemory
    {
    public:
        struct Subresource
        {
            std::vector<unsigned char> bytes;
            unsigned int rowPitch = 0;
        };

        std::vector<Subresource> subresources;
        // One flag covers all subresources: while 0 is mapped, a map of 1 is refused as well.
        bool mapped = false;

        qvGraphics::MapResult map(const qvGraphics::MapRequestDescriptor& request, unsigned int index, qvGraphics::BUFFER_USAGE usage,
                                  qvGraphics::BUFFER_CPU_ACCESS_FLAG cpuAccess, bool isTexture, const qvMemory::StringView& name,
                                  qvGraphics::FORMAT format)
        {
            // Recorded ahead of the checks, so refused requests appear in the journal too.
            NullGraphicsJournal::instance().record("map " + textOf(name) + " " + std::to_string(request._type));
            if (mapped || index >= subresources.size())
                return qvGraphics::MapResult();
            if (!qvGraphics::ResourceSettingsChecker::checkMapRequest(request, usage, isTexture, name))
                return qvGraphics::MapResult();
            // No copy is made; the journal entry stands for it, and the caller gets the same bytes
            // either way.
            if (qvGraphics::ResourceSettingsChecker::needsStagingCopyForMap(request, usage, cpuAccess, name))
                NullGraphicsJournal::instance().record("staging copy " + textOf(name));
            mapped = true;
            Subresource& subresource = subresources[index];
            qvGraphics::MapResult result;
            result._data = subresource.bytes.data();
            result._rowPitch = subresource.rowPitch;
            // The depth pitch is the size of the whole subresource.
            result._depthPitch = static_cast<unsigned int>(subresource.bytes.size());
            result._format = format;
            return result;
        }

        // Without a map in progress this neither changes nor records anything.
        void unmap(const qvMemory::StringView& name)
        {
            if (!mapped)
                return;
            mapped = false;
            NullGraphicsJournal::instance().record("unmap " + textOf(name));
        }
    };
}
