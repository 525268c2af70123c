#pragma once

#include <QuenvarMemory/StringView.h>

#include <array>

namespace qvEditor
{
    struct GraphElementUiData;

    // The nine transform fields of a scene-graph panel, after the panel root's name and "_NODE": position,
    // orientation in degrees and scale, x, y and z each.
    constexpr std::array<const char*, 9> NODE_PARAM_FIELDS{"_POS_X", "_POS_Y", "_POS_Z", "_ROT_X", "_ROT_Y",
                                                           "_ROT_Z", "_SCA_X", "_SCA_Y", "_SCA_Z"};

    // Shows the element's absolute transform in the panel's fields: a node's own, an entity's parent node's.
    // Null, or an entity without a parent element, empties them.
    void fillNodeParams(const GraphElementUiData* element, const qvMemory::StringView& rootName);
}
