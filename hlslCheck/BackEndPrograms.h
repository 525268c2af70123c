#pragma once

namespace qvHlslCheck
{
    // The programs the Direct3D 11 and 12 back-ends make for themselves, from the texts they make them from.
    void addBackEndPrograms();
}
