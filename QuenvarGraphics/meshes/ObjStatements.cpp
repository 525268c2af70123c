#include <QuenvarGraphics/meshes/ObjStatements.h>

#include <QuenvarGraphics/meshes/ObjTextScanning.h>

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace qvGraphics::ObjReaderInternals
{
    using namespace ObjTextScanning;

    namespace
    {
        // One corner reference as written: position, texture coordinate and normal, 1-based; 0 = absent.
        struct Reference
        {
            int64_t position = 0;
            int64_t texCoord = 0;
            int64_t normal = 0;
        };

        // Reads "a", "a/b", "a//c" or "a/b/c" at p. False when no reference starts there.
        bool readReference(const char*& p, const char* end, Reference& out)
        {
            out = Reference();
            if (!readInteger(p, end, out.position))
                return false;
            if (p < end && *p == '/')
            {
                ++p;
                readInteger(p, end, out.texCoord);
                if (p < end && *p == '/')
                {
                    ++p;
                    readInteger(p, end, out.normal);
                }
            }
            // Whatever else is glued to the reference belongs to none of its numbers.
            while (p < end && !isBlank(*p))
                ++p;
            return true;
        }

        // Calls `corner` for each reference of a face line; returns the number of references.
        template <class Visit>
        unsigned int forEachReference(const char* p, const char* end, Visit corner)
        {
            unsigned int count = 0;
            Reference reference;
            for (;;)
            {
                skipBlanks(p, end);
                if (p == end || !readReference(p, end, reference))
                    return count;
                corner(count++, reference);
            }
        }

        // Walks the text line by line and hands each statement, by the first character of its line, to the
        // visitor with the text after its keyword. Both passes use it, so they always agree.
        template <class Visitor>
        void dispatch(const char* text, const char* end, Visitor& visitor)
        {
            const char* p = text;
            while (p < end)
            {
                skipBlanks(p, end);
                const char* stop = lineEnd(p, end);
                if (p < stop)
                {
                    const char first = *p;
                    const char second = p + 1 < stop ? p[1] : '\0';
                    switch (first)
                    {
                    case 'v':
                        if (isBlank(second))
                            visitor.position(p + 1, stop);
                        else if (second == 'n')
                            visitor.normal(p + 2, stop);
                        else if (second == 't')
                            visitor.texCoord(p + 2, stop);
                        break;
                    case 'f':
                        if (isBlank(second))
                            visitor.face(p + 1, stop);
                        break;
                    case 'g':
                    case 'o':
                    case 'u':
                        visitor.subMesh(first, p, stop);
                        break;
                    case 'm':
                        visitor.library(p, stop);
                        break;
                    default:
                        break;
                    }
                }
                p = stop + 1;
            }
        }

        // The text after the first space of the statement, without the blanks that end the line.
        qvMemory::StringView argumentText(const char* statement, const char* stop)
        {
            const char* p = statement;
            while (p < stop && *p != ' ' && *p != '\t')
                ++p;
            if (p < stop)
                ++p;
            return qvMemory::StringView(p, size_t(trimmedEnd(p, stop) - p));
        }

        std::string_view materialName(const char* statement, const char* stop)
        {
            const qvMemory::StringView name = argumentText(statement, stop);
            return std::string_view(name.getData(), name.getSize());
        }

        struct Counter
        {
            Counts counts;
            bool faceSinceSubMesh = false;

            void position(const char*, const char*) { ++counts.positions; }
            void normal(const char*, const char*) { ++counts.normals; }
            void texCoord(const char*, const char*) { ++counts.texCoords; }
            void face(const char* p, const char* stop)
            {
                const unsigned int references = forEachReference(p, stop, [](unsigned int, const Reference&) {});
                if (references >= 3)
                {
                    counts.triangles += references - 2;
                    faceSinceSubMesh = true;
                }
            }
            void subMesh(char letter, const char* p, const char* stop)
            {
                if (faceSinceSubMesh)
                    ++counts.subMeshes;
                faceSinceSubMesh = false;
                if (letter == 'u')
                    counts.materialUses.push_back(materialName(p, stop));
            }
            void library(const char* p, const char* stop) { counts.libraries.emplace_back(argumentText(p, stop)); }
        };

        // The position of the first material of each name (the one a usemtl selects). A file may use many
        // thousands: a flat table of hash tags and positions finds most in one probe, and reads a name only
        // when its tag matches. A table of a hundred thousand names is larger than the processor's nearer
        // caches, so names are placed and looked up as whole lists, each slot asked for a few names ahead of
        // its use, and the table's misses overlap instead of following one another.
        class NameIndex
        {
        public:
            explicit NameIndex(const std::vector<std::string_view>& names) : _names(names)
            {
                size_t capacity = 16;
                while (capacity < names.size() * 2)
                    capacity *= 2;
                _slots.assign(capacity, 0);
                _mask = capacity - 1;
                const std::vector<uint64_t> hashes = hashesOf(names);
                for (size_t i = 0; i < names.size(); ++i)
                {
                    _prefetchAhead(hashes, i);
                    size_t at = size_t(hashes[i]) & _mask;
                    // The first of equal names keeps its place.
                    while (_slots[at] != 0 && !_holds(_slots[at], hashes[i], names[i]))
                        at = (at + 1) & _mask;
                    if (_slots[at] == 0)
                        _slots[at] = (hashes[i] >> 32) << 32 | (uint64_t(i) + 1);
                }
            }

            // The position of each wanted name, -1 for a name no material has.
            std::vector<int32_t> findAll(const std::vector<std::string_view>& wanted) const
            {
                const std::vector<uint64_t> hashes = hashesOf(wanted);
                std::vector<int32_t> found(wanted.size(), -1);
                for (size_t i = 0; i < wanted.size(); ++i)
                {
                    _prefetchAhead(hashes, i);
                    for (size_t at = size_t(hashes[i]) & _mask; _slots[at] != 0; at = (at + 1) & _mask)
                        if (_holds(_slots[at], hashes[i], wanted[i]))
                        {
                            found[i] = int32_t(uint32_t(_slots[at]) - 1);
                            break;
                        }
                }
                return found;
            }

        private:
            // How many names ahead a slot is asked for: enough to cover a miss to memory.
            static constexpr size_t PREFETCH_DISTANCE = 16;

            static std::vector<uint64_t> hashesOf(const std::vector<std::string_view>& names)
            {
                std::vector<uint64_t> hashes(names.size());
                for (size_t i = 0; i < names.size(); ++i)
                    hashes[i] = std::hash<std::string_view>()(names[i]);
                return hashes;
            }

            void _prefetchAhead(const std::vector<uint64_t>& hashes, size_t i) const
            {
                if (i + PREFETCH_DISTANCE < hashes.size())
                    __builtin_prefetch(&_slots[size_t(hashes[i + PREFETCH_DISTANCE]) & _mask]);
            }

            // A slot holds the hash's high half and the position + 1; 0 is empty.
            bool _holds(uint64_t slot, uint64_t hash, std::string_view name) const
            {
                return uint32_t(slot >> 32) == uint32_t(hash >> 32) && _names[uint32_t(slot) - 1] == name;
            }

            const std::vector<std::string_view>& _names;
            std::vector<uint64_t> _slots;
            size_t _mask = 0;
        };

        struct Filler
        {
            Filler(const Counts& counts, const Settings& settings, MaterialNames& materials, Content& content)
            : counts(counts), settings(settings), materials(materials), content(content)
            , materialOfUse(NameIndex(materials.names).findAll(counts.materialUses))
            {
            }

            const Counts& counts;
            const Settings& settings;
            MaterialNames& materials;
            Content& content;
            uint64_t positions = 0, normals = 0, texCoords = 0;
            uint64_t lastStart = 0;
            float lastPosition[3] = {0.0f, 0.0f, 0.0f};
            float lastNormal[3] = {0.0f, 0.0f, 0.0f};
            float lastTexCoord[2] = {0.0f, 0.0f};
            std::vector<Reference> references;
            std::vector<Corner> faceCorners;
            // The material of each usemtl statement, in the order of the text.
            const std::vector<int32_t> materialOfUse;
            size_t uses = 0;

            // Missing numbers keep the value of the previous statement of the same kind.
            void position(const char* p, const char* stop)
            {
                readFloats(p, stop, lastPosition, 3);
                float* out = &content.positions[3 * positions++];
                for (int i = 0; i < 3; ++i)
                    out[i] = lastPosition[i] * settings.scale[i];
            }
            void normal(const char* p, const char* stop)
            {
                readFloats(p, stop, lastNormal, 3);
                float* out = &content.normals[3 * normals++];
                for (int i = 0; i < 3; ++i)
                    out[i] = lastNormal[i] * settings.scale[i];
            }
            void texCoord(const char* p, const char* stop)
            {
                readFloats(p, stop, lastTexCoord, 2);
                float* out = &content.texCoords[2 * texCoords++];
                out[0] = lastTexCoord[0];
                out[1] = settings.invertUvY ? 1.0f - lastTexCoord[1] : lastTexCoord[1];
            }

            // 1-based file index to array index; false when it names nothing of `count` entries.
            static bool resolve(int64_t index, uint64_t count, bool optional, uint32_t& out)
            {
                if (index == 0 && optional)
                {
                    out = NO_INDEX;
                    return true;
                }
                if (index < 1 || uint64_t(index) > count)
                    return false;
                out = uint32_t(index - 1);
                return true;
            }

            void face(const char* p, const char* stop)
            {
                references.clear();
                forEachReference(p, stop, [this](unsigned int, const Reference& r) { references.push_back(r); });
                if (references.size() < 3)
                    return;
                std::vector<Corner>& corners = faceCorners;
                corners.resize(references.size());
                for (size_t i = 0; i < references.size(); ++i)
                {
                    const Reference& r = references[i];
                    if (!resolve(r.position, counts.positions, false, corners[i].position) ||
                        !resolve(r.normal, counts.normals, true, corners[i].normal) ||
                        !resolve(r.texCoord, counts.texCoords, true, corners[i].texCoord))
                    {
                        ++content.droppedFaces;
                        return;
                    }
                }
                // A fan around the first corner; the counting pass reserved references - 2 triangles.
                for (size_t i = 1; i + 1 < corners.size(); ++i)
                {
                    content.corners.push_back(corners[0]);
                    content.corners.push_back(corners[settings.invertWindingOrder ? i + 1 : i]);
                    content.corners.push_back(corners[settings.invertWindingOrder ? i : i + 1]);
                }
            }

            void openSubMesh(bool startsEntity)
            {
                const uint64_t cornerCount = content.corners.size();
                if (cornerCount == lastStart || content.subMeshes.size() >= counts.subMeshes)
                    return;
                SubMesh next;
                next.firstCorner = cornerCount;
                next.material = content.subMeshes.back().material;
                next.startsEntity = startsEntity;
                content.subMeshes.push_back(next);
                lastStart = cornerCount;
            }

            void subMesh(char letter, const char*, const char*)
            {
                openSubMesh(letter == 'o');
                if (letter != 'u')
                    return;
                const int32_t found = uses < materialOfUse.size() ? materialOfUse[uses] : -1;
                ++uses;
                if (found < 0)
                    return;
                materials.used[size_t(found)] = 1;
                content.subMeshes.back().material = found;
            }

            void library(const char*, const char*) {}
        };
    }

    Counts countStatements(const char* text, const char* end)
    {
        Counter counter;
        dispatch(text, end, counter);
        return std::move(counter.counts);
    }

    void readStatements(const char* text, const char* end, const Counts& counts, const Settings& settings,
                        MaterialNames& materials, Content& content)
    {
        content.positions.assign(size_t(counts.positions * 3), 0.0f);
        content.normals.assign(size_t(counts.normals * 3), 0.0f);
        content.texCoords.assign(size_t(counts.texCoords * 2), 0.0f);
        // Reserved, not filled: every corner is written once by the filling pass, and faces it drops need none.
        content.corners.clear();
        content.corners.reserve(size_t(counts.triangles * 3));
        content.subMeshes.clear();
        content.subMeshes.reserve(size_t(counts.subMeshes));
        SubMesh first;
        first.startsEntity = true;
        content.subMeshes.push_back(first);
        materials.used.resize(materials.names.size(), 0);

        Filler filler(counts, settings, materials, content);
        dispatch(text, end, filler);
    }
}
