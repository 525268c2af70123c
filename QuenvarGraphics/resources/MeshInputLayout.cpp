/*
 * Holds the ordered list of vertex attributes and derives offsets, strides and a hash from it.
 * Each entry stores the hash of its attribute, and every method that edits the list ends by
 * folding those into the layout's hash, which comparisons read first. Lookups by name go through
 * _find, which returns the first or the last match. Offsets left automatic are not stored as
 * numbers: they are worked out on request from the entries before them, so the order of the list
 * matters.
 */
#include <QuenvarGraphics/resources/MeshInputLayout.h>

#include <QuenvarGraphics/resources/TextureUtils.h>

#include <cstring>
#include <string>
#include <utility>

namespace qvGraphics
{
    namespace
    {
        // FNV-1a: each byte is mixed in by xor, then multiplied, wrapping at 64 bits. For no bytes
        // the starting value comes back, so an empty name still hashes to something defined.
        uint64_t fnv1a(const unsigned char* bytes, size_t size)
        {
            uint64_t hash = 0xcbf29ce484222325ull;
            for (size_t i = 0; i < size; ++i)
            {
                hash ^= bytes[i];
                hash *= 0x100000001b3ull;
            }
            return hash;
        }

        uint64_t fnv1a(uint32_t value)
        {
            // Split by shifts, lowest byte first, so the hash does not depend on the byte order of
            // the machine: 0x00010000 becomes 0, 0, 1, 0.
            const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
            return fnv1a(bytes, 4);
        }

        // The shifted seed makes the result depend on order: the same hashes combined in another
        // sequence normally give another value.
        uint64_t combine(uint64_t seed, uint64_t hash) { return seed ^ (hash + 0x9e3779b9ull + (seed << 6) + (seed >> 2)); }

        bool sameName(const qvMemory::String& stored, const qvMemory::StringView& name)
        {
            return stored.getSize() == name.getSize() && std::char_traits<char>::compare(stored.getData(), name.getData(), name.getSize()) == 0;
        }
    }

    uint64_t MeshInputLayoutAttribute::computeHash() const
    {
        uint64_t seed = combine(0x2306bc80bcaff08aull, fnv1a(reinterpret_cast<const unsigned char*>(_name.getData()), _name.getSize()));
        seed = combine(seed, fnv1a((_bufferIndex + _instanceStepRate) << 16));
        seed = combine(seed, fnv1a(_offset));
        return combine(seed, fnv1a((_declarationSlots << 16) + (static_cast<uint32_t>(_format) << 8) + _granularity));
    }

    unsigned int MeshInputLayoutAttribute::getByteSize() const
    {
        // A matrix of four slots in R32G32B32A32_FLOAT takes 4 * 16 = 64 bytes; a slot count of 0
        // is treated as 1.
        return TextureUtils::getFormatByteSize(_format) * (_declarationSlots > 1 ? _declarationSlots : 1);
    }

    MeshInputLayout::MeshInputLayout() = default;

    void MeshInputLayout::_setName(qvMemory::Buffer& set, const qvMemory::StringView& name)
    {
        // Built before the old name goes: the name may be a view of it. The block comes zero-filled, which
        // leaves the NUL behind the characters.
        qvMemory::Buffer held(name.getSize() + 1);
        // An empty name may come with a null pointer, which memcpy must not be given even for zero
        // bytes. The buffer still has its one NUL byte, so _nameOf returns the empty text and not
        // the default name.
        if (name.getSize() != 0)
            std::memcpy(held.getData(), name.getData(), name.getSize());
        set = std::move(held);
    }

    void MeshInputLayout::addAttribute(const MeshInputLayoutAttribute& attribute)
    {
        _attributes.append(AttributeEntry{attribute.computeHash(), attribute});
        _recomputeHash();
    }

    void MeshInputLayout::setAttribute(const MeshInputLayoutAttribute& attribute, unsigned int index)
    {
        if (_attributes.empty())
            return;
        AttributeEntry& entry = index < _attributes.getSize() ? _attributes[index] : _attributes.back();
        entry._attribute = attribute;
        entry._hash = attribute.computeHash();
        _recomputeHash();
    }

    void MeshInputLayout::removeAttribute(unsigned int index)
    {
        if (index < _attributes.getSize())
            _attributes.erase(index, 1);
        _recomputeHash();
    }

    void MeshInputLayout::removeAttribute(const qvMemory::StringView& name)
    {
        const AttributeEntry* entry = _find(name, false);
        // _find returns a pointer into the array, so its distance from the beginning is the index
        // to erase.
        if (entry != nullptr)
            _attributes.erase(static_cast<size_t>(entry - _attributes.begin()), 1);
        _recomputeHash();
    }

    const MeshInputLayoutAttribute* MeshInputLayout::getAttribute(unsigned int index) const
    {
        return index < _attributes.getSize() ? &_attributes[index]._attribute : nullptr;
    }

    const MeshInputLayoutAttribute* MeshInputLayout::getAttribute(const qvMemory::StringView& name) const
    {
        const AttributeEntry* entry = _find(name, false);
        return entry != nullptr ? &entry->_attribute : nullptr;
    }

    bool MeshInputLayout::hasAttribute(const qvMemory::StringView& name, unsigned int index) const
    {
        // Asking for TEXCOORD with index 1 accepts TEXCOORD1 and also a plain TEXCOORD; the plain
        // name matches whatever the index.
        const std::string indexed = std::string(name.getData(), name.getSize()) + std::to_string(index);
        return _find(name, false) != nullptr || _find(qvMemory::StringView(indexed.data(), indexed.size()), false) != nullptr;
    }

    unsigned int MeshInputLayout::getTotalDeclarationSlots() const
    {
        unsigned int slots = 0;
        for (const AttributeEntry& entry : _attributes)
            slots += entry._attribute._declarationSlots > 1 ? entry._attribute._declarationSlots : 1;
        return slots;
    }

    unsigned int MeshInputLayout::getComputedAttributeOffset(qvMemory::StringView name) const
    {
        // The last match is taken here, while getAttribute returns the first, so with duplicate
        // names the two can speak of different attributes.
        const AttributeEntry* target = _find(name, true);
        if (target == nullptr)
            return 0;
        const MeshInputLayoutAttribute& attribute = target->_attribute;
        if (attribute._offset != MeshInputLayoutAttribute::AUTOMATIC_OFFSET)
            return attribute._offset;
        // Walks the entries before the target, counting only those in its slot. With a 12-byte
        // position and a 12-byte normal in slot 0 and a texture coordinate in slot 1 before it, an
        // automatic attribute of slot 0 gets 24.
        unsigned int offset = 0;
        for (const AttributeEntry* entry = _attributes.begin(); entry != target; ++entry)
        {
            const MeshInputLayoutAttribute& earlier = entry->_attribute;
            if (earlier._bufferIndex != attribute._bufferIndex)
                continue;
            // An explicit offset restarts the count: after an attribute of 8 bytes placed at 16,
            // the next automatic one starts at 24.
            if (earlier._offset != MeshInputLayoutAttribute::AUTOMATIC_OFFSET)
                offset = earlier._offset;
            offset += earlier.getByteSize();
        }
        return offset;
    }

    unsigned int MeshInputLayout::getComputedBufferStride(unsigned int bufferIndex) const
    {
        // Sizes are summed without looking at offsets: a 16-byte and an 8-byte attribute in one
        // slot give 24. A slot that no attribute reads gives 0.
        unsigned int stride = 0;
        for (const AttributeEntry& entry : _attributes)
            if (entry._attribute._bufferIndex == bufferIndex)
                stride += entry._attribute.getByteSize();
        return stride;
    }

    bool MeshInputLayout::operator==(const MeshInputLayout& other) const
    {
        // Different hashes or counts settle most comparisons without touching the entries.
        if (_hash != other._hash || _attributes.getSize() != other._attributes.getSize())
            return false;
        for (size_t i = 0; i < _attributes.getSize(); ++i)
        {
            const AttributeEntry& mine = _attributes[i];
            const AttributeEntry& theirs = other._attributes[i];
            const MeshInputLayoutAttribute& a = mine._attribute;
            const MeshInputLayoutAttribute& b = theirs._attribute;
            // Equal hashes do not prove equal fields: slot 0 with step rate 2 and slot 1 with step
            // rate 1 both feed 2 << 16 into the hash, so these fields are compared too.
            if (mine._hash != theirs._hash || a._bufferIndex != b._bufferIndex || a._offset != b._offset ||
                a._format != b._format || a._granularity != b._granularity || a._instanceStepRate != b._instanceStepRate ||
                a._name != b._name)
                return false;
        }
        return true;
    }

    void MeshInputLayout::_recomputeHash()
    {
        // Rebuilt from the stored entry hashes, so names are not hashed again; an empty layout has
        // hash 0. The names chosen for position, normal and texture coordinate take no part.
        _hash = 0;
        for (const AttributeEntry& entry : _attributes)
            _hash = combine(_hash, entry._hash);
    }

    const MeshInputLayout::AttributeEntry* MeshInputLayout::_find(const qvMemory::StringView& name, bool last) const
    {
        const AttributeEntry* found = nullptr;
        for (const AttributeEntry& entry : _attributes)
        {
            if (!sameName(entry._attribute._name, name))
                continue;
            found = &entry;
            if (!last)
                break;
        }
        return found;
    }
}
