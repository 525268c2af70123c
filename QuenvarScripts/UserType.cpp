/*
 * Gives a user type its two names, both starting equal to the constructor's argument.
 */
#include <QuenvarScripts/UserType.h>

namespace qvScripts
{
    UserType::UserType(const qvMemory::StringView& name)
    : _name(name)
    , _fullName(name)
    {
    }

    UserType::~UserType() = default;
}
