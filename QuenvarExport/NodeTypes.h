#pragma once

namespace qvExport
{
    // What a node is; readers test it before they take anything from a node.
    enum NODE_NATURE
    {
        NODE_NATURE_UNSET = 0,
        NODE_NATURE_VALUE = 1,
        NODE_NATURE_OBJECT = 2,
        NODE_NATURE_ARRAY = 3
    };

    // Kind of scalar a value node holds. Every kind from NODE_VALUE_TYPE_INT up is a number.
    enum NODE_VALUE_TYPE
    {
        NODE_VALUE_TYPE_NONE = 0,
        NODE_VALUE_TYPE_BOOL = 1,
        NODE_VALUE_TYPE_STRING = 2,
        NODE_VALUE_TYPE_INT = 3,
        NODE_VALUE_TYPE_UINT = 4,
        NODE_VALUE_TYPE_LONG = 5,
        NODE_VALUE_TYPE_ULONG = 6,
        NODE_VALUE_TYPE_FLOAT = 7,
        NODE_VALUE_TYPE_DOUBLE = 8
    };
}
