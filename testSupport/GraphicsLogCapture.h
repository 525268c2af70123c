/*
 * Puts itself in place as the log manager's receiver on construction and leaves no receiver on
 * destruction, so captures must not overlap.
 */
#pragma once

#include <QuenvarGraphics/LogManager.h>

#include <testSupport/CapturingLogger.h>

#include <string>

namespace qvTestSupport
{
    // Receives the renderer library's log lines while it lives.
    class GraphicsLogCapture : public CapturingLogger
    {
    public:
        GraphicsLogCapture() { qvGraphics::LogManager::getInstanceRef().setReceiver(this); }
        ~GraphicsLogCapture() override { qvGraphics::LogManager::getInstanceRef().setReceiver(nullptr); }
        GraphicsLogCapture(const GraphicsLogCapture&) = delete;
        GraphicsLogCapture& operator=(const GraphicsLogCapture&) = delete;

        // Message and source must both match one entry in full; part of a message is not found.
        bool contains(const std::string& message, const std::string& source) const
        {
            for (const Entry& entry : entries)
                if (entry.message == message && entry.source == source)
                    return true;
            return false;
        }

        // Gives an empty string while nothing has been logged.
        std::string lastMessage() const { return entries.empty() ? std::string() : entries.back().message; }
    };
}
