#pragma once

#include <QuenvarScripts/ScriptsApi.h>

namespace qvScripts
{
    // The native object is about to go: every script value that holds it borrowed, in each environment whose
    // interpreter state was made on the calling thread, lets go of it, so that a call on a copy a script kept
    // raises a script error instead of reaching freed memory. States of other threads are left alone: a
    // script reaches only the native objects of the thread that runs it.
    QV_SCRIPTS_API void forgetNativeObject(void* object);
}
