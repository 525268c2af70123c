/*
 * Packs the chosen parts of full vertices into one interleaved float buffer and builds the layout
 * that describes it. One table of parts drives the sizing, the copying and the layout, so the
 * three agree on order and size. A new packable part needs a row there.
 */
#include <QuenvarGraphics/meshes/MeshUtils.h>

#include <cstring>

namespace qvGraphics
{
    namespace
    {
        // The packable parts in packing order.
        struct Part
        {
            bool VertexComposition::*selected;
            qvMaths::Vector VertexData::*value;
            // Floats copied from the value, starting at x; the format in the same row must have
            // the same byte size, since offsets and stride are derived from this count.
            unsigned int floats;
            const char* name;
            FORMAT format;
        };

        constexpr Part PARTS[] = {
            {&VertexComposition::_position, &VertexData::_position, 3, "POSITION", R32G32B32_FLOAT},
            {&VertexComposition::_color, &VertexData::_color, 4, "COLOR", R32G32B32A32_FLOAT},
            {&VertexComposition::_texCoord, &VertexData::_texCoord, 2, "TEXCOORD", R32G32_FLOAT},
            {&VertexComposition::_normal, &VertexData::_normal, 3, "NORMAL", R32G32B32_FLOAT},
            {&VertexComposition::_tangent, &VertexData::_tangent, 3, "TANGENT", R32G32B32_FLOAT},
            {&VertexComposition::_binormal, &VertexData::_binormal, 3, "BINORMAL", R32G32B32_FLOAT},
        };
    }

    PackedMeshData MeshUtils::packIntoMeshData(const qvMemory::BufferView<const VertexData>& vertices,
                                               const VertexComposition& composition)
    {
        PackedMeshData packed;
        unsigned int floats = 0;
        for (const Part& part : PARTS)
            if (composition.*part.selected)
                floats += part.floats;
        // No vertices or no selected part gives an empty buffer together with an empty layout.
        if (vertices.empty() || floats == 0)
            return packed;

        // Four bytes a float: position and texture coordinate make 5 floats, a stride of 20, so 3
        // vertices take 60 bytes.
        const size_t stride = size_t(floats) * 4;
        packed._buffer = qvMemory::Buffer(stride * vertices.getSize());
        unsigned char* out = packed._buffer.getData();
        for (const VertexData& vertex : vertices)
            for (const Part& part : PARTS)
                if (composition.*part.selected)
                {
                    // Reads on past x, which relies on the vector's components lying one after
                    // another as floats.
                    std::memcpy(out, &(vertex.*part.value).x, part.floats * 4);
                    out += part.floats * 4;
                }

        // Offsets grow as the bytes were written: with position and texture coordinate selected
        // they are 0 and 12.
        unsigned int offset = 0;
        for (const Part& part : PARTS)
        {
            if (!(composition.*part.selected))
                continue;
            MeshInputLayoutAttribute attribute;
            attribute._name = part.name;
            attribute._offset = offset;
            attribute._format = part.format;
            packed._layout.addAttribute(attribute);
            offset += part.floats * 4;
        }
        return packed;
    }
}
