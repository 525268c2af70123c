#pragma once

namespace qvScripts
{
    // The tag of a parameter and the declared type of a function parameter.
    enum FUNCTION_PARAMETER_TYPE : int
    {
        NONE = 0,
        BOOL = 1,
        INT = 2,
        FLOAT = 3,
        DOUBLE = 4,
        STRING = 5,
        USER_TYPE_OWNED = 6,
        USER_TYPE_BORROWED = 7,
        SCRIPT_FUNCTION = 8,
        SCRIPT_OBJECT = 9,
    };
}
