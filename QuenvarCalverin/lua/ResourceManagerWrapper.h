#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvResourcesWrap
        {
            // "qvResources.ResourceManager": paths and files of the process-wide resource manager.
            class QV_CALVERIN_API ResourceManagerWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
