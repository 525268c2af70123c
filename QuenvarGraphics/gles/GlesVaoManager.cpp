#include <QuenvarGraphics/gles/GlesVaoManager.h>

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesHashing.h>
#include <QuenvarGraphics/gles/GlesMesh.h>
#include <QuenvarGraphics/gles/GlesProgram.h>

#include <string>

QV_DEFINE_SINGLETON(qvGraphics::gles::GlesVaoManager);

namespace qvGraphics::gles
{
    namespace
    {
        constexpr unsigned int LOCATION_BYTES = 16;

        const void* byteOffset(unsigned int offset)
        {
            return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
        }

        // Points the locations one binding feeds, binding each array buffer once, and remembers which
        // locations it enabled so that those left over from the binding before can be disabled.
        class AttributeBinder
        {
        public:
            void bind(const GlesBuffer& buffer)
            {
                if (_bound == &buffer)
                    return;
                gl().glBindBuffer(GL_ARRAY_BUFFER, buffer.getGlName());
                _bound = &buffer;
            }

            // An integer input reads the bytes as integers; through the float pointer they would arrive as
            // floats with those bits, which the shader cannot read back where small values are flushed to 0.
            void point(GLuint location, GLint components, unsigned int stride, unsigned int offset, GLuint divisor,
                       GLenum componentType = GL_FLOAT)
            {
                GlFunctions& f = gl();
                f.glEnableVertexAttribArray(location);
                if (componentType == GL_FLOAT)
                    f.glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                                            byteOffset(offset));
                else
                    f.glVertexAttribIPointer(location, components, componentType, static_cast<GLsizei>(stride),
                                             byteOffset(offset));
                f.glVertexAttribDivisor(location, divisor);
                if (location < 32)
                    _enabled |= 1u << location;
            }

            uint32_t enabled() const { return _enabled; }

        private:
            const GlesBuffer* _bound = nullptr;
            uint32_t _enabled = 0;
        };

        // Built-in shaders read fixed names; the mesh tells which of its attributes plays each part.
        qvMemory::StringView nameAgainstMesh(const Shader& shader, const MeshInputLayout& layout,
                                             const qvMemory::StringView& input)
        {
            if (!shader.getIsBuiltInShader())
                return input;
            if (input == "POSITION")
                return layout.getPositionAttributeName();
            if (input == "NORMAL")
                return layout.getNormalAttributeName();
            if (input == "TEXCOORD")
                return layout.getTexCoordAttributeName();
            return input;
        }

        // The attribute of exactly that name, else the one with the index 0 appended ("TEXCOORD" reads
        // "TEXCOORD0"), as semantic names without an index mean index 0.
        const MeshInputLayoutAttribute* attributeFor(const MeshInputLayout& layout, const qvMemory::StringView& name)
        {
            if (const MeshInputLayoutAttribute* exact = layout.getAttribute(name))
                return exact;
            const std::string indexed = std::string(name.getData(), name.getSize()) + "0";
            return layout.getAttribute(qvMemory::StringView(indexed.data(), indexed.size()));
        }

        bool bindMeshAttribute(const GlesMesh& mesh, const qvMemory::StringView& name, GLuint location,
                               AttributeBinder& binder)
        {
            const MeshInputLayout& layout = mesh.getInputLayout();
            const MeshInputLayoutAttribute* attribute = attributeFor(layout, name);
            if (attribute == nullptr)
                return false;
            const GlesBuffer* vertices = mesh.getVertexBufferObject(attribute->_bufferIndex);
            unsigned int offset = 0;
            if (vertices == nullptr || !mesh.findAttributeOffset(attribute->_name, offset))
                return true;
            binder.bind(*vertices);
            const GLint components = static_cast<GLint>(TextureUtils::getFormatChannelCount(attribute->_format));
            const unsigned int size = TextureUtils::getFormatByteSize(attribute->_format);
            const unsigned int stride = mesh.getVertexBufferStride(attribute->_bufferIndex);
            const GLuint divisor = attribute->_granularity == PER_INSTANCE ? attribute->_instanceStepRate : 0;
            const unsigned int slots = attribute->_declarationSlots > 1 ? attribute->_declarationSlots : 1;
            for (unsigned int j = 0; j < slots; ++j)
                binder.point(location + j, components, stride, offset + size * j, divisor);
            return true;
        }

        // A slot's value spans as many 16-byte locations as it fills, the last one taking what is left. Its
        // offset in the instance element is that of the data feeder: the sizes of the slots before it.
        void bindInstanceSlot(const Shader& shader, const qvMemory::StringView& name, GLuint location,
                              GLenum componentType, const GlesBuffer& instances, AttributeBinder& binder)
        {
            unsigned int slotOffset = 0;
            for (unsigned int i = 0; i < shader.getInstanceMemorySlotCount(); ++i)
            {
                const ShaderInstanceMemorySlot* slot = shader.getInstanceMemorySlotReadOnly(i);
                const unsigned int size = slot->getDataSize();
                if (slot->getSemanticName() != name)
                {
                    slotOffset += size;
                    continue;
                }
                binder.bind(instances);
                const unsigned int stride = instances.getElementByteSize();
                const unsigned int whole = size / LOCATION_BYTES;
                for (unsigned int k = 0; k < whole; ++k)
                    binder.point(location + k, 4, stride, slotOffset + LOCATION_BYTES * k, 1, componentType);
                if (size % LOCATION_BYTES != 0)
                    binder.point(location + whole, static_cast<GLint>((size % LOCATION_BYTES) / 4), stride,
                                   slotOffset + LOCATION_BYTES * whole, 1, componentType);
                return;
            }
        }
    }

    size_t GlesVaoManager::VaoKeyHash::operator()(const VaoKey& key) const
    {
        const uint64_t m = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key.mesh));
        const uint64_t h = fnv1aOfPointer(key.shader);
        return static_cast<size_t>(m ^ (h + (m << 6) + (m >> 2) + 2654435769ull));
    }

    uint32_t GlesVaoManager::VaoEntry::apply(const GlesBuffer* instanceBuffer) const
    {
        GlFunctions& f = gl();
        const GlesMesh* glesMesh = static_cast<const GlesMesh*>(mesh);
        if (glesMesh == nullptr || glesMesh->getLoadState() == UNLOADED)
        {
            f.glBindBuffer(GL_ARRAY_BUFFER, 0);
            f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            return 0;
        }
        AttributeBinder binder;
        const GlesProgram* program = shader != nullptr ? static_cast<const GlesProgram*>(shader->getProgram()) : nullptr;
        if (program != nullptr)
        {
            const qvMemory::BufferView<const ProgramSemanticEntry> inputs = program->getInputSemantics();
            const std::vector<GLint>& locations = program->getAttributeLocations();
            const std::vector<GLenum>& componentTypes = program->getAttributeComponentTypes();
            for (size_t i = 0; i < inputs.getSize() && i < locations.size(); ++i)
            {
                // Inputs the linker dropped have no location to feed.
                if (locations[i] < 0)
                    continue;
                const GLuint location = static_cast<GLuint>(locations[i]);
                const qvMemory::StringView input = inputs[i]._semanticName;
                if (bindMeshAttribute(*glesMesh, nameAgainstMesh(*shader, glesMesh->getInputLayout(), input), location,
                                      binder))
                    continue;
                if (instanceBuffer != nullptr)
                    bindInstanceSlot(*shader, input, location, i < componentTypes.size() ? componentTypes[i] : GL_FLOAT,
                                     *instanceBuffer, binder);
            }
        }
        f.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, glesMesh->getIndexBufferObject().getGlName());
        return binder.enabled();
    }

    GlesVaoManager::GlesVaoManager()
    {
        _bindings.max_load_factor(1.0f);
        _bindings.rehash(8);
    }

    bool GlesVaoManager::currentDiffersFromBound() const
    {
        return _currentMesh != _boundMesh || _currentShader != _boundShader ||
               _currentInstanceBuffer != _boundInstanceBuffer;
    }

    GlesVaoManager::VaoEntry& GlesVaoManager::getBinding()
    {
        _boundMesh = _currentMesh;
        _boundShader = _currentShader;
        _boundInstanceBuffer = _currentInstanceBuffer;
        return _bindings.try_emplace(VaoKey{_currentMesh, _currentShader}, VaoEntry{_currentMesh, _currentShader})
            .first->second;
    }

    void GlesVaoManager::bindCurrent()
    {
        if (!currentDiffersFromBound())
            return;
        const uint32_t enabled = getBinding().apply(_currentInstanceBuffer);
        // A location the previous binding enabled and this one does not feed would still read that
        // binding's buffer (or fault on drivers that check the buffer's size).
        const uint32_t stale = _enabledLocations & ~enabled;
        for (GLuint location = 0; location < 32; ++location)
            if (stale & (1u << location))
                gl().glDisableVertexAttribArray(location);
        _enabledLocations = enabled;
    }

    void GlesVaoManager::forgetBound()
    {
        _boundMesh = nullptr;
        _boundShader = nullptr;
        _boundInstanceBuffer = nullptr;
        // Other draws (the flip to the window) enable locations of their own: none is known to be off.
        _enabledLocations = ALL_LOCATIONS;
    }
}
