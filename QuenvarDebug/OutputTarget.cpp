/*
 * Sends report text either to the log manager or to a file stream that the object owns for its
 * whole life. The two setters switch the kind and close a file left open, and write follows the
 * kind set last. A new target starts on the log manager.
 */
#include <QuenvarDebug/OutputTarget.h>

#include <QuenvarDebug/LogManager.h>
#include <QuenvarMemory/String.h>
#include <QuenvarResources/ResourceManager.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace qvDebug
{
    OutputTarget::OutputTarget() : m_stream(new std::ofstream()) {}

    OutputTarget::~OutputTarget()
    {
        if (m_stream->is_open())
            m_stream->close();
        delete m_stream;
    }

    void OutputTarget::setTargetLogManager()
    {
        if (m_kind == FILE && m_stream->is_open())
            m_stream->close();
        m_kind = LOG_MANAGER;
    }

    void OutputTarget::setTargetFile(const qvMemory::StringView& path)
    {
        // Reopening on an open stream would fail and leave the old file receiving the writes.
        if (m_stream->is_open())
            m_stream->close();
        m_stream->clear();
        // Set before the open is tried: if it fails, the kind stays FILE and write drops its text.
        m_kind = FILE;

        qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
        const qvMemory::String absolute = resources->getAbsoluteFromWorkingDir(path);
        LogManager* log = LogManager::getInstance();
        log->log(qvMemory::StringView("File : ") + absolute, "OutputTarget");
        // Must come before the open, because an ofstream does not create missing folders.
        resources->checkFolderExists(absolute);
        // The path bytes are read as UTF-8, and binary mode keeps "\n" from becoming "\r\n" on
        // Windows.
        m_stream->open(std::filesystem::u8path(std::string(absolute.getData(), absolute.getSize())),
                       std::ios::out | std::ios::binary | std::ios::trunc);
        log->log(m_stream->is_open() ? "Correctly opened file." : "Error opening file.", "OutputTarget");
    }

    void OutputTarget::write(const qvMemory::StringView& text)
    {
        if (m_kind == LOG_MANAGER)
        {
            LogManager::getInstance()->log(text, "OutputTarget");
            return;
        }
        if (m_stream->is_open() && text.getSize() != 0)
            m_stream->write(text.getData(), static_cast<std::streamsize>(text.getSize()));
    }
}
