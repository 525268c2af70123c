#pragma once

#include <QuenvarGraphics/composition/ReferenceMembers.h>
#include <QuenvarMemory/String.h>

namespace qvEditor
{
    // The name a pass description shows for an object the pass refers to: empty when it holds none.
    template <class T>
    qvMemory::String referenceName(const T* object)
    {
        return object != nullptr ? qvMemory::String(qvGraphics::declaration::nameOf(object)) : qvMemory::String();
    }
}
