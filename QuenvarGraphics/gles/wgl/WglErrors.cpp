/*
 * Turns the thread's last Win32 error into text, with the bare error number when the system has no
 * message for it.
 */
#include <QuenvarGraphics/gles/wgl/WglErrors.h>

#include <windows.h>

#include <string>

namespace qvGraphics::gles
{
    qvMemory::String lastSystemErrorText()
    {
        // Read first, since later calls may overwrite it.
        const DWORD error = GetLastError();
        char* text = nullptr;
        const DWORD size = FormatMessageA(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
            MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0, nullptr);
        qvMemory::String result = size != 0 && text != nullptr ? qvMemory::String(text, size)
                                                               : qvMemory::String("System error ") +
                                                                     std::to_string(error).c_str() + "\n";
        // LocalFree accepts null, so the fallback path needs no test.
        LocalFree(text);
        return result;
    }
}
