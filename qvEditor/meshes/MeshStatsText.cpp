/*
 * Turns counts and byte sizes into short display texts for mesh statistics.
 */
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>

#include <string>

namespace qvEditor
{
    qvMemory::String MeshInterfaceCallbacks::formatCount(uint32_t count)
    {
        const std::string digits = std::to_string(count);
        std::string grouped;
        for (size_t i = 0; i < digits.size(); ++i)
        {
            // A space goes in wherever a multiple of three digits is left: 1234567 has seven, so
            // at i = 1 and i = 4, giving "1 234 567".
            if (i != 0 && (digits.size() - i) % 3 == 0)
                grouped += ' ';
            grouped += digits[i];
        }
        return qvMemory::String(grouped.data(), grouped.size());
    }

    qvMemory::String MeshInterfaceCallbacks::formatByteSize(uint32_t bytes)
    {
        struct MeshSizeUnit
        {
            uint32_t above;
            unsigned shift;
            const char* suffix;
        };
        // Largest unit first, as the first bound exceeded wins. The bound itself stays in the
        // smaller unit and the shift rounds down: 1024 gives "1024 B", 2047 gives "1 KB".
        static constexpr MeshSizeUnit MESH_SIZE_UNITS[] = {{1u << 30, 30, " GB"}, {1u << 20, 20, " MB"}, {1u << 10, 10, " KB"}};
        for (const MeshSizeUnit& unit : MESH_SIZE_UNITS)
            if (bytes > unit.above)
                return qvMemory::String(std::to_string(bytes >> unit.shift).c_str()) + unit.suffix;
        return qvMemory::String(std::to_string(bytes).c_str()) + " B";
    }
}
