/*
 * Writes an element's absolute position, orientation and scale into nine text fields of a
 * scene-graph panel. The element is first resolved to the one whose transform counts, then its
 * numbers are laid out in the order of the field suffixes and written one by one. Without a
 * transform the same loop writes empty text.
 */
#include <qvEditor/graphPanels/NodeParams.h>

#include <qvEditor/graph/GraphElementUiData.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>

namespace qvEditor
{
    namespace
    {
        constexpr float DEGREES_PER_RADIAN = 57.295776f;

        const NodeTransformUiData* shownTransform(const GraphElementUiData* element)
        {
            if (element == nullptr)
                return nullptr;
            const GraphElementUiData* owner = element->kind == GraphElementUiData::ENTITY ? element->parent : element;
            return owner != nullptr ? owner->transform.get() : nullptr;
        }
    }

    void fillNodeParams(const GraphElementUiData* element, const qvMemory::StringView& rootName)
    {
        const qvMemory::String group = qvMemory::String(rootName) + "_NODE";
        const NodeTransformUiData* transform = shownTransform(element);
        std::array<float, NODE_PARAM_FIELDS.size()> values{};
        if (transform != nullptr)
        {
            const qvMaths::Vector angles = transform->orientationAbsolute.getAsEulerAngles();
            // The order must match NODE_PARAM_FIELDS, since the loop below pairs value i with
            // suffix i. A quarter turn about x, 1.5707964 radians, shows as about 90 in "_ROT_X".
            values = {transform->positionAbsolute.x, transform->positionAbsolute.y, transform->positionAbsolute.z,
                      angles.x * DEGREES_PER_RADIAN, angles.y * DEGREES_PER_RADIAN, angles.z * DEGREES_PER_RADIAN,
                      transform->scaleAbsolute.x,    transform->scaleAbsolute.y,    transform->scaleAbsolute.z};
        }
        for (size_t i = 0; i < NODE_PARAM_FIELDS.size(); ++i)
            setLabel(findPanelPart(group, NODE_PARAM_FIELDS[i]),
                     transform != nullptr ? writeFloatTrimmed(values[i]) : qvMemory::String());
    }
}
