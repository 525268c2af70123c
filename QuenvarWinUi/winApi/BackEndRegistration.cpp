// Loading the library on Windows plugs the Win32 back-end into the toolkit, so that MainSystem::initialize
// works without the host doing anything.
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/winApi/WinApiWindowingSystem.h>

namespace qvWinUi
{
    namespace winApi
    {
        namespace
        {
            struct BackEndRegistration
            {
                BackEndRegistration() { MainSystem::setBackEndFactory(&createWinApiWindowingSystem); }
            };

            const BackEndRegistration s_registration;
        }
    }
}
