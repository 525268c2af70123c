#pragma once

#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

namespace qvScripts
{
    // What reading a declaration gave: 0 success, 1 some entries of an array failed, 2 the whole failed.
    // The objects belong to their manager.
    template <class T>
    struct ContentLoadResult
    {
        qvMemory::BufferCast<qvMemory::String> _errors;
        qvMemory::BufferCast<T*> _objects;
        int _status = 0;
    };
}
