#pragma once

#include <QuenvarScripts/declarations/ContentLoadResult.h>

namespace qvCalverin
{
    // What reading a declaration gave: 0 success, 1 some entries of an array failed, 2 the whole failed.
    // The objects belong to their manager.
    template <class T>
    using ContentLoadResult = qvScripts::ContentLoadResult<T>;
}
