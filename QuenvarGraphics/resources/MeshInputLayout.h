#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvGraphics
{
    // One vertex attribute: read from a vertex buffer slot at a byte offset in one format.
    struct QV_GRAPHICS_API MeshInputLayoutAttribute
    {
        static constexpr unsigned int AUTOMATIC_OFFSET = 0xffffffffu;

        // Semantic name, optionally ending in a decimal semantic index.
        qvMemory::String _name;
        unsigned int _bufferIndex = 0;
        // Automatic: directly after the previous attribute of the same slot.
        unsigned int _offset = AUTOMATIC_OFFSET;
        unsigned int _instanceStepRate = 1;
        // Consecutive declaration slots (2 to 4 for matrices), each one element of _format; 0 counts as 1.
        unsigned int _declarationSlots = 1;
        FORMAT _format = R32G32B32A32_FLOAT;
        ATTRIBUTE_GRANULARITY _granularity = PER_VERTEX;

        uint64_t computeHash() const;
        // The bytes it fills in its vertex: one element of _format per declaration slot.
        unsigned int getByteSize() const;
    };

    // How a mesh's vertex data is laid out, with the names of the attributes that hold positions, normals
    // and texture coordinates. The back-ends cache their API layouts by the hash, which every change keeps
    // current.
    class QV_GRAPHICS_API MeshInputLayout
    {
    public:
        struct AttributeEntry
        {
            uint64_t _hash = 0;
            MeshInputLayoutAttribute _attribute;
        };

        MeshInputLayout();

        void addAttribute(const MeshInputLayoutAttribute& attribute);
        // Past the end replaces the last attribute; nothing on an empty layout.
        void setAttribute(const MeshInputLayoutAttribute& attribute, unsigned int index);
        void removeAttribute(unsigned int index);
        // The first attribute of that name.
        void removeAttribute(const qvMemory::StringView& name);

        const MeshInputLayoutAttribute* getAttribute(unsigned int index) const;
        const MeshInputLayoutAttribute* getAttribute(const qvMemory::StringView& name) const;
        unsigned int getAttributeCount() const { return static_cast<unsigned int>(_attributes.getSize()); }
        // An attribute named name, or name followed by index in decimal.
        bool hasAttribute(const qvMemory::StringView& name, unsigned int index) const;
        unsigned int getTotalDeclarationSlots() const;
        // Offset of the last attribute of that name inside its vertex; 0 when there is none.
        unsigned int getComputedAttributeOffset(qvMemory::StringView name) const;
        unsigned int getComputedBufferStride(unsigned int bufferIndex) const;

        uint64_t getHash() const { return _hash; }
        bool operator==(const MeshInputLayout& other) const;
        bool operator!=(const MeshInputLayout& other) const { return !(*this == other); }
        // An ordering for maps.
        bool operator<(const MeshInputLayout& other) const { return _hash < other._hash; }

        qvMemory::StringView getPositionAttributeName() const { return _nameOf(_positionAttributeName, "POSITION"); }
        qvMemory::StringView getNormalAttributeName() const { return _nameOf(_normalAttributeName, "NORMAL"); }
        qvMemory::StringView getTexCoordAttributeName() const { return _nameOf(_texCoordAttributeName, "TEXCOORD"); }
        void setPositionAttributeName(const qvMemory::StringView& name) { _setName(_positionAttributeName, name); }
        void setNormalAttributeName(const qvMemory::StringView& name) { _setName(_normalAttributeName, name); }
        void setTexCoordAttributeName(const qvMemory::StringView& name) { _setName(_texCoordAttributeName, name); }

    private:
        void _recomputeHash();
        const AttributeEntry* _find(const qvMemory::StringView& name, bool last) const;

        // A name that was set is held with its terminating NUL; a name never set is empty and reads as its
        // default. Layouts are copied into every mesh of a model, which may be a hundred thousand, so the
        // defaults hold no block of their own.
        static qvMemory::StringView _nameOf(const qvMemory::Buffer& set, const char* standard)
        {
            return set.empty() ? qvMemory::StringView(standard)
                               : qvMemory::StringView(reinterpret_cast<const char*>(set.getData()), set.getSize() - 1);
        }
        static void _setName(qvMemory::Buffer& set, const qvMemory::StringView& name);

        qvMemory::BufferCast<AttributeEntry> _attributes;
        qvMemory::Buffer _positionAttributeName;
        qvMemory::Buffer _normalAttributeName;
        qvMemory::Buffer _texCoordAttributeName;
        uint64_t _hash = 0;
    };
}
