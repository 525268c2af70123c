/*
 * Routes the messages of the library's single log manager into a logger owned by a scoped object,
 * which tests then query for count, text and source.
 */
#pragma once

#include <QuenvarImages/LogManager.h>
#include <testSupport/CapturingLogger.h>

#include <string>

namespace qvImagesTests
{
    // Receives the image library's messages for the life of a test.
    class ImageLogCapture
    {
    public:
        ImageLogCapture() { qvImages::LogManager::getInstanceRef().setReceiver(&m_logger); }
        // This clears the receiver and does not restore an earlier one, so captures must not
        // overlap.
        ~ImageLogCapture() { qvImages::LogManager::getInstanceRef().setReceiver(nullptr); }
        // The manager holds a pointer to this object's own m_logger.
        ImageLogCapture(const ImageLogCapture&) = delete;
        ImageLogCapture& operator=(const ImageLogCapture&) = delete;

        size_t count() const { return m_logger.entries.size(); }
        bool has(const std::string& message, const std::string& source) const
        {
            for (const auto& entry : m_logger.entries)
                if (entry.message == message && entry.source == source)
                    return true;
            return false;
        }
        const qvTestSupport::CapturingLogger& logger() const { return m_logger; }

    private:
        qvTestSupport::CapturingLogger m_logger;
    };
}
