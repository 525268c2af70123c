/*
 * Formats pager failures as text and sends them through one local helper to the LogManager
 * singleton, which drops them while no receiver is set.
 */
#include <QuenvarMemory/PagerLog.h>

#include <QuenvarMemory/LogManager.h>

#include <string>

namespace qvMemory
{
    namespace
    {
        void log(const char* source, const std::string& message)
        {
            LogManager::getInstanceRef().log(StringView(message.data(), message.size()), source);
        }
    }

    // Only reports: the caller still has to return its own empty allocation, as
    // LinearPager::allocate does.
    void logPagerRefusal(const char* source, uint64_t size, uint64_t alignment, uint64_t pageSize)
    {
        log(source, "Attempted to allocate a chunk of memory of size " + std::to_string(size) + " and alignment of " + std::to_string(alignment) +
                        " on a Pager having pages of size " + std::to_string(pageSize) + ". Request cannot be handled, returning nullptr.");
    }

    // The message must not be null, since it is converted to a std::string.
    void logMemoryMisuse(const char* source, const char* message) { log(source, message); }

    // Control returns normally after the log, so abandoning the free is left to the caller.
    void logUnknownPagerIndex(const char* source, uint64_t index)
    {
        log(source, "Trying to free an allocation with an unknown index (" + std::to_string(index) + "). Aborting.");
    }
}
