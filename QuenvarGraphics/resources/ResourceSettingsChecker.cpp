/*
 * Decides whether a buffer or texture may be created, whether a map request is allowed, and
 * whether that map has to go through a staging copy. Each check is a switch over the usage or the
 * map type that stops at the first broken rule, so one call logs at most one refusal. The
 * functions keep no state and change nothing. checkMapRequest rules out what the usage forbids,
 * while needsStagingCopyForMap looks at the CPU access flags, so a caller needs both answers
 * before it maps.
 */
#include <QuenvarGraphics/resources/ResourceSettingsChecker.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    namespace
    {
        constexpr const char* source = "ResourceSettingsChecker";
        // Bindings through which the GPU writes. The mask is tested for any common bit, unlike
        // has, which wants all of them.
        constexpr unsigned int outputBindings = BIND_STREAM_OUTPUT | BIND_RENDER_TARGET | BIND_DEPTH_STENCIL | BIND_UNORDERED_ACCESS;
        constexpr const char* creationPrefix = "Resource incorrect setting for creation. ";
        constexpr const char* readOnlyBindingRule =
            "If usage is IMMUTABLE / DYNAMIC, the resource cannot be bound to any of those parts : STREAM_OUTPUT, "
            "RENDER_TARGET, DEPTH_STENCIL, UNORDERED_ACCESS. Note that it also needs at least one bind part set (for "
            "instance SHADER_RESOURCE), as IMMUTABLE resources without bind are useless (no CPU nor GPU access "
            "possibility). [";
        constexpr const char* copyWarning =
            ". This will cause the engine to make a copy of the resource and return mapping on copied resource.";

        // Rule texts end with an opening bracket, which is closed here after the name, as in "CPU
        // access cannot be NONE. [rock]". The result is false in every case, so a check can return
        // the call directly.
        bool refuseCreation(const char* rule, const qvMemory::StringView& name)
        {
            LogManager::getInstanceRef().log(qvMemory::String(creationPrefix) + rule + name + "]", source);
            return false;
        }

        // The quote opened before the name is closed by the first character of ending, so each
        // ending has to start with one.
        bool refuseMap(const qvMemory::StringView& name, const char* ending)
        {
            LogManager::getInstanceRef().log(qvMemory::String("Trying to map resource '") + name + ending, source);
            return false;
        }

        // Only logs advice; the caller still goes on with the copy.
        void adviseFlag(const char* request, const qvMemory::StringView& name, const qvMemory::StringView& usage,
                        const char* flag)
        {
            LogManager::getInstanceRef().log(qvMemory::String(request) + name + usage + copyWarning + " Consider adding the " +
                                                 flag + " flag to map directly the resource itself as it has the capacity to do so.",
                                             source);
        }

        // True only when all bits of flag are set: flags 1 against flag 3 gives 1, not 3, and so
        // false. A plain test against zero would accept a resource that has just one half of a
        // combined flag.
        bool has(unsigned int flags, unsigned int flag) { return (flags & flag) == flag; }
    }

    bool ResourceSettingsChecker::checkCreationSettings(BUFFER_USAGE usage, BUFFER_BIND_FLAG bindFlags,
                                                        BUFFER_CPU_ACCESS_FLAG cpuAccess, const void* cpuData,
                                                        const qvMemory::StringView& name)
    {
        // Immutable and dynamic resources are only read by the GPU, and need some binding to be read at all.
        const bool unreadable = bindFlags == BIND_NONE || (bindFlags & outputBindings) != 0;
        // Staging returns from inside its case because it allows no binding at all; the other
        // usages leave the switch for the binding rule that follows it.
        switch (usage)
        {
        case USAGE_STAGING:
            if (bindFlags != BIND_NONE)
                return refuseCreation("If usage is STAGING, the resource cannot have any BIND flag set. [", name);
            if (cpuAccess == CPU_ACCESS_NONE)
                return refuseCreation("If usage is STAGING, CPU access cannot be NONE. [", name);
            return true;
        case USAGE_IMMUTABLE:
            if (cpuAccess != CPU_ACCESS_NONE)
                return refuseCreation("If usage is IMMUTABLE, the resource cannot have any CPU access flag set. [", name);
            if (unreadable)
                return refuseCreation(readOnlyBindingRule, name);
            // An immutable resource cannot be written after its creation, so its contents must be
            // there now.
            if (cpuData == nullptr)
                return refuseCreation("If usage is IMMUTABLE, it needs CPU data set to transmit them during creation. [", name);
            break;
        case USAGE_DYNAMIC:
            if (unreadable)
                return refuseCreation(readOnlyBindingRule, name);
            // The read bit alone is enough to refuse, so read and write together fail as well and
            // only write access passes.
            if (cpuAccess == CPU_ACCESS_NONE || (cpuAccess & CPU_ACCESS_READ) != 0)
                return refuseCreation("If usage is DYNAMIC, CPU access have to be WRITE. [", name);
            break;
        // Default usage has no rule of its own on bindings. Any other usage value passes here
        // unchecked and meets only the test after the switch.
        default:
            if (usage == USAGE_DEFAULT && cpuAccess != CPU_ACCESS_NONE)
                return refuseCreation("If usage is DEFAULT, CPU access can only be NONE. [", name);
            break;
        }
        // Both bits have to be present to refuse. In practice this concerns default usage, since
        // immutable and dynamic resources with either bit were refused above.
        if (has(bindFlags, BIND_STREAM_OUTPUT | BIND_UNORDERED_ACCESS))
            return refuseCreation("If it can be used as a stream output, it cannot be used as a UAV. [", name);
        return true;
    }

    bool ResourceSettingsChecker::checkMapRequest(const MapRequestDescriptor& request, BUFFER_USAGE usage, bool isTexture,
                                                  const qvMemory::StringView& name)
    {
        switch (request._type)
        {
        case MAP_WRITE:
        case MAP_READ_WRITE:
            // Default and staging usage pass: if they lack the access flag, needsStagingCopyForMap
            // sends the write to a copy.
            if (usage == USAGE_IMMUTABLE)
                return refuseMap(name, "' with MAP_WRITE while the resource is IMMUTABLE. This is impossible, refusing map request.");
            if (usage == USAGE_DYNAMIC)
                return refuseMap(name, "' with MAP_WRITE while the resource is DYNAMIC. This is impossible, refusing map "
                                       "request. Use WRITE_DISCARD or WRITE_NO_OVERWRITE.");
            return true;
        case MAP_WRITE_DISCARD:
            if (usage != USAGE_DYNAMIC)
                return refuseMap(name, "' with MAP_WRITE_DISCARD while the resource is not DYNAMIC. This is impossible, "
                                       "refusing map request.");
            return true;
        case MAP_WRITE_NO_OVERWRITE:
            // Textures are refused whatever their usage, so this is the one map type for which
            // isTexture matters.
            if (isTexture || usage != USAGE_DYNAMIC)
                return refuseMap(name, "' with MAP_WRITE_NO_OVERWRITE while the resource is not a buffer with DYNAMIC. "
                                       "This is impossible, refusing map request.");
            return true;
        // Reading is possible for every usage, directly or through a copy, so it is not refused
        // here.
        default:
            return true;
        }
    }

    bool ResourceSettingsChecker::needsStagingCopyForMap(const MapRequestDescriptor& request, BUFFER_USAGE usage,
                                                         BUFFER_CPU_ACCESS_FLAG cpuAccess, const qvMemory::StringView& name)
    {
        // The copy is needed whenever the flag is missing; the advice only where the usage could carry it.
        switch (request._type)
        {
        case MAP_READ:
            // With the flag present the resource is mapped itself, and no advice is logged.
            if (has(cpuAccess, CPU_ACCESS_READ))
                return false;
            if (usage == USAGE_STAGING)
                adviseFlag("Map requested on resource '", name, "' with usage set as STAGING", "CPU_ACCESS_READ");
            return true;
        case MAP_WRITE:
        case MAP_WRITE_DISCARD:
        case MAP_WRITE_NO_OVERWRITE:
            if (has(cpuAccess, CPU_ACCESS_WRITE))
                return false;
            // Immutable and default resources may not carry the write flag, so advice to add it
            // would be wrong for them. The joined usage text is a temporary that lasts until
            // adviseFlag returns, long enough for the view it is passed as.
            if (usage == USAGE_DYNAMIC || usage == USAGE_STAGING)
                adviseFlag("Write type map requested on texture '", name,
                           qvMemory::String("' with usage set as ") + StructToString::getUsageString(usage), "CPU_ACCESS_WRITE");
            return true;
        case MAP_READ_WRITE:
            // Both access bits are required: a staging resource with read access alone still gets
            // a copy.
            if (has(cpuAccess, CPU_ACCESS_READ_WRITE))
                return false;
            if (usage == USAGE_STAGING)
                adviseFlag("Read / Write type map requested on texture '", name, "' with usage set as STAGING",
                           "CPU_ACCESS_READ_WRITE");
            return true;
        default:
            return false;
        }
    }
}
