#pragma once

#include <QuenvarGraphics/resources/Format.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>

#include <vector>

namespace qvGraphics
{
    class Shader;

    namespace dx11
    {
        // How one instance slot reaches the vertex stage.
        enum INSTANCE_ELEMENT_KIND : unsigned int
        {
            // Read by no input element, and not part of the instance data.
            NO_INPUT_ELEMENT = 0,
            // One element of `format`.
            VECTOR_ELEMENT = 1,
            // Four R32G32B32A32_FLOAT rows under indices 0 to 3.
            MATRIX_ELEMENT = 2
        };

        struct InstanceElement
        {
            INSTANCE_ELEMENT_KIND kind = NO_INPUT_ELEMENT;
            qvMemory::String semanticName;
            // Of each row.
            FORMAT format = UNKNOWN_FORMAT;
            unsigned int rows = 0;
            // Bytes of the instance data the element reads; 0 for no element.
            unsigned int byteSize = 0;
        };

        // One instance's data as the shader's instance slots lay it out: one element per slot, in slot order,
        // each reading the bytes right after the previous element's.
        struct InstanceLayout
        {
            std::vector<InstanceElement> elements;
            // Bytes per instance: the sum of the elements' sizes.
            unsigned int stride = 0;
        };

        // World matrices take a matrix element. A custom value of 4, 8, 12 or 16 bytes takes one float element
        // of that width and one of 64 bytes a matrix; any other size fits no input element: it is logged and
        // left out of the instance data, so that the elements after it still read their own bytes.
        QV_GRAPHICS_API InstanceLayout buildInstanceLayout(const Shader& shader);
    }
}
