/*
 * Turns one attribute of a strided vertex buffer into a box given by its centre and half-size. The
 * attribute's format fixes how many floats are read per vertex, and that width also decides where
 * reading must stop. One pass keeps the least and greatest value of each component. An unexpected
 * format or offset is logged and replaced by a default, so the computation still goes on.
 */
#include <QuenvarGraphics/meshes/MeshUtils.h>

#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/StructToString.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace qvGraphics
{
    namespace
    {
        void logMeshBounds(const std::string& message)
        {
            LogManager::getInstanceRef().log(qvMemory::StringView(message.data(), message.size()),
                                             qvMemory::StringView("MeshUtils"));
        }

        // Components read per format; anything else is read as three floats, after a warning.
        unsigned int componentsOf(FORMAT format)
        {
            switch (format)
            {
            case R32G32B32A32_FLOAT: return 4;
            case R32G32B32_FLOAT: return 3;
            case R32G32_FLOAT: return 2;
            case R32_FLOAT: return 1;
            default:
            {
                const qvMemory::StringView name = StructToString::getFormatString(format);
                logMeshBounds("Computing bounds for an unknown format (" + std::string(name.getData(), name.getSize()) +
                    "), results may be incorrect.");
                return 3;
            }
            }
        }
    }

    BoundingBox MeshUtils::computeBounds(const qvMemory::BufferView<unsigned char>& data, uint32_t stride,
                                         const MeshInputLayoutAttribute& attribute, uint64_t* nonFinite)
    {
        const size_t size = data.getSize();
        // Only this one attribute is known here, not its neighbours in the layout, so an automatic
        // offset counts as 0; callers with a later attribute must resolve the offset first.
        uint64_t offset = attribute._offset == MeshInputLayoutAttribute::AUTOMATIC_OFFSET ? 0 : attribute._offset;
        if (offset >= size)
        {
            logMeshBounds("Requesting a bound computing for a buffer of size " + std::to_string(size) +
                ", however position attribute given (" + std::string(attribute._name.getData(), attribute._name.getSize()) +
                ") provides an offset of " + std::to_string(offset) + " which is out of the buffer bounds. Defaulting to 0.");
            offset = 0;
        }
        const unsigned int components = componentsOf(attribute._format);
        const uint64_t step = stride != 0 ? stride : 1;
        // Vertices counted from the offset, so that the last one read lies whole inside the buffer.
        const uint64_t elementBytes = uint64_t(components) * 4;
        // The size test comes first because the unsigned subtraction would wrap. With 60 bytes,
        // offset 12, three floats and stride 32, (60 - 12 - 12) / 32 + 1 gives 2 vertices.
        const uint64_t count = size >= offset + elementBytes ? (size - offset - elementBytes) / step + 1 : 0;

        float minimum[4] = {FLT_MAX, FLT_MAX, FLT_MAX, 1.0f};
        float maximum[4] = {-FLT_MAX, -FLT_MAX, -FLT_MAX, 1.0f};
        const unsigned char* at = data.getData() + offset;
        uint64_t leftOut = 0;
        for (uint64_t i = 0; i < count; ++i, at += step)
        {
            float values[4];
            std::memcpy(values, at, elementBytes);
            bool finite = true;
            for (unsigned int c = 0; c < components; ++c)
                finite = finite && std::isfinite(values[c]);
            // One bad component drops the whole vertex, since an infinity would otherwise become a
            // bound of the box.
            if (!finite)
            {
                ++leftOut;
                continue;
            }
            for (unsigned int c = 0; c < components; ++c)
            {
                minimum[c] = values[c] < minimum[c] ? values[c] : minimum[c];
                maximum[c] = values[c] > maximum[c] ? values[c] : maximum[c];
            }
        }
        if (nonFinite != nullptr)
            *nonFinite = leftOut;
        const qvMaths::Vector low(minimum[0], minimum[1], minimum[2], minimum[3]);
        const qvMaths::Vector high(maximum[0], maximum[1], maximum[2], maximum[3]);
        // A component ranging from 2 to 6 gives centre 4 and half-size 2.
        return BoundingBox((high + low) * 0.5f, (high - low) * 0.5f);
    }
}
