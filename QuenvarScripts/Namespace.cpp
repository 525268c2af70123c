/*
 * Stores the name and defines the destructor of the abstract namespace.
 */
#include <QuenvarScripts/Namespace.h>

namespace qvScripts
{
    Namespace::Namespace(const qvMemory::StringView& name)
    : _name(name)
    {
    }

    Namespace::~Namespace() = default;
}
