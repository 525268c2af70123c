/*
 * Answers the framework's questions about the system through the registry, GetSystemInfo and
 * DbgHelp. Registry values are read raw through a scoped key, and SystemDetector::formatBuild
 * decides what text they make. Stack capture collects return addresses first and then looks up a
 * name and line for each. Those lookups need initialiseSymbols to have run and cleanupSymbols not
 * yet. DbgHelp is single-threaded, so calls that reach it must not overlap.
 */
#include <QuenvarDebug/Platform.h>

#include <windows.h>
// DbgHelp needs windows.h first.
#include <dbghelp.h>

#include <cstdlib>
#include <vector>

namespace qvDebug
{
    namespace platform
    {
        namespace
        {
            const char* const VERSION_KEY = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
            constexpr DWORD BUILD_BUFFER_SIZE = 50;
            constexpr USHORT MAX_FRAMES = 256;
            constexpr DWORD MAX_NAME = 512;

            // Opens the version key for the length of a scope.
            class VersionKey
            {
            public:
                // A key that cannot be opened is not an error here: the flag stays false and the
                // read methods report a missing value.
                VersionKey() { m_open = RegOpenKeyA(HKEY_LOCAL_MACHINE, VERSION_KEY, &m_key) == ERROR_SUCCESS; }
                ~VersionKey()
                {
                    if (m_open)
                        RegCloseKey(m_key);
                }
                // A copy would close the same handle a second time.
                VersionKey(const VersionKey&) = delete;
                VersionKey& operator=(const VersionKey&) = delete;

                // 0 when the key or the value is missing.
                uint32_t readDword(const char* name) const
                {
                    DWORD value = 0;
                    DWORD size = sizeof(value);
                    // The type filter makes a value of another registry type fail like a missing
                    // one, so value is returned only after a successful DWORD read.
                    if (!m_open || RegGetValueA(m_key, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
                                       ERROR_SUCCESS)
                        return 0;
                    return value;
                }

                // On entry size is the buffer's capacity in bytes; after a successful read it is
                // the number of bytes stored, including the NUL, so "19045" gives 6. After a
                // failure it may hold another number, so it means nothing without the returned
                // flag.
                bool readString(const char* name, char* buffer, DWORD& size) const
                {
                    return m_open &&
                           RegGetValueA(m_key, nullptr, name, RRF_RT_REG_SZ, nullptr, buffer, &size) == ERROR_SUCCESS;
                }

            private:
                HKEY m_key = nullptr;
                bool m_open = false;
            };
        }

        uint32_t getProcessorArchitectureCode()
        {
            SYSTEM_INFO information = {};
            GetSystemInfo(&information);
            return information.wProcessorArchitecture;
        }

        SYSTEM_LABEL getSystemLabel() { return WINDOWS; }

        // The temporary key lives until the value has been read and closes at the end of the
        // statement. Windows versions before 10 lack this value and give 0.
        uint32_t getMajorVersion() { return VersionKey().readDword("CurrentMajorVersionNumber"); }

        qvMemory::String getSystemBuild()
        {
            // One open key serves both reads.
            const VersionKey key;
            char buffer[BUILD_BUFFER_SIZE] = {};
            DWORD size = BUILD_BUFFER_SIZE;
            const bool read = key.readString("CurrentBuild", buffer, size);
            const uint32_t revision = key.readDword("UBR");
            // The flag and the reported size are passed on unjudged. A missing revision arrives as
            // 0, so build 19045 becomes "19045.0".
            return SystemDetector::formatBuild(buffer, BUILD_BUFFER_SIZE, size, read, revision);
        }

        qvMemory::BufferCast<TestStackLevel> captureStack()
        {
            void* frames[MAX_FRAMES] = {};
            // Skips no frames, so the innermost ones belong to the capture itself. Deeper stacks
            // are cut off at MAX_FRAMES.
            const USHORT count = RtlCaptureStackBackTrace(0, MAX_FRAMES, frames, nullptr);
            qvMemory::BufferCast<TestStackLevel> levels(count);

            // The symbol structure ends in a one-character name array, and the name runs on into
            // the extra bytes behind it.
            const size_t recordSize = sizeof(IMAGEHLP_SYMBOL64) + MAX_NAME;
            std::vector<unsigned char> symbolBytes(recordSize);
            const HANDLE process = GetCurrentProcess();
            for (USHORT i = 0; i < count; ++i)
            {
                // A failed query leaves its record zeroed: an empty name, line 0.
                std::fill(symbolBytes.begin(), symbolBytes.end(), 0);
                auto* symbol = reinterpret_cast<IMAGEHLP_SYMBOL64*>(symbolBytes.data());
                symbol->SizeOfStruct = static_cast<DWORD>(recordSize);
                symbol->MaxNameLength = MAX_NAME;
                IMAGEHLP_LINE64 line = {};
                line.SizeOfStruct = sizeof(line);
                const DWORD64 address = reinterpret_cast<DWORD64>(frames[i]);
                DWORD64 symbolDisplacement = 0;
                DWORD lineDisplacement = 0;
                // The results of both queries are ignored because the cleared records already
                // stand for a failure. The displacements are required by the calls but not used.
                SymGetSymFromAddr64(process, address, &symbolDisplacement, symbol);
                SymGetLineFromAddr64(process, address, &lineDisplacement, &line);
                // The record's room ends in a NUL whatever the handler wrote.
                symbolBytes.back() = 0;
                levels[i] = TestStackLevel(symbol->Name, line.LineNumber);
            }
            return levels;
        }

        void initialiseSymbols()
        {
            const HANDLE process = GetCurrentProcess();
            // The last argument loads symbols for the modules already in the process, and the null
            // path selects the default search path.
            SymInitialize(process, nullptr, TRUE);
            // Adds to the options in force instead of replacing them: undecorated names and line
            // information.
            SymSetOptions(SymGetOptions() | SYMOPT_UNDNAME | SYMOPT_LOAD_LINES);
        }

        void cleanupSymbols() { SymCleanup(GetCurrentProcess()); }
    }
}
