/*
 * Holds what a shader needs besides its program: constant buffers, textures, samplers, UAV buffers
 * and the slots that describe its per-instance data. Bindings live in lists keyed by slot and
 * space, and most methods pass straight to them. The shader owns its constant buffers and deletes
 * them, while the program and the other bound objects belong to their managers and are only
 * pointed to, so forgetObject must drop them before they go away. Changes to the instance slots
 * raise _dirtyInstanceData. Export and import turn all this into a declaration node and back,
 * naming shared objects and writing constant buffers in full.
 */
#include <QuenvarGraphics/resources/Shader.h>

#include <climits>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvGraphics
{
    namespace
    {
        // A negative slot would reach the bindings as a huge one: refused, as a missing one, for slot 0.
        unsigned int uintMemberOr0(qvExport::Node* node, const char* key)
        {
            // The upper bound is INT_MAX because the export writes slots and spaces as signed
            // integers.
            unsigned int value = 0;
            declaration::sizeMember(node, key, 0, INT_MAX, value);
            return value;
        }

        // Writes "key" as a binding array, one object per binding with its slot under slotKey, its space and
        // what write adds; nothing when the list is empty.
        template <class T, class Write>
        void exportBindings(qvExport::Node* node, const char* key, const char* slotKey, const ShaderBindingList<T>& list,
                            Write write)
        {
            if (list.getCount() == 0)
                return;
            qvExport::Node* array = node->addMember(key);
            for (const ShaderBoundResourceDesc<T>& binding : list.getBindings())
            {
                qvExport::Node* element = array->addElement();
                element->addMember(slotKey)->setAsInt(static_cast<int>(binding._slot));
                element->addMember("space")->setAsInt(static_cast<int>(binding._space));
                write(element, binding._resource);
            }
        }

        // Calls bind(element, name, slot, space) for each object element of the array "key" with a string
        // "name".
        template <class Bind>
        void importNamedBindings(qvExport::Node* node, const char* key, const char* slotKey, Bind bind)
        {
            qvExport::Node* array = node->getMemberValue(key, qvExport::NODE_NATURE_ARRAY);
            if (array == nullptr)
                return;
            for (unsigned int i = 0; i < array->getArraySize(); ++i)
            {
                // An element that is not an object, or has no name, is passed over and the ones
                // after it are still read.
                qvExport::Node* element = array->getArrayElement(i, qvExport::NODE_NATURE_OBJECT);
                qvExport::Node* name = element != nullptr ? declaration::stringMember(element, "name") : nullptr;
                if (name != nullptr)
                    bind(element, name->getValueAsString(), uintMemberOr0(element, slotKey), uintMemberOr0(element, "space"));
            }
        }

        // The object a "resources" entry names by its type; none for a type a shader cannot read.
        ShaderResource* resourceNamed(const qvMemory::StringView& type, const qvMemory::StringView& name)
        {
            // The managers create an object under a name they do not know yet, so a shader can be
            // read before the textures and buffers it uses.
            if (type == "TEXTURE")
                return TextureManager::getInstanceRef().createOrRetrieve(name);
            if (type == "BUFFER")
                return BufferManager::getInstanceRef().createOrRetrieve(name);
            if (type == "ACCELERATION_STRUCTURE")
            {
                // Here the name is that of a render queue, not of a buffer: what gets bound is the
                // acceleration structure buffer the queue holds.
                RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve(name);
                return queue != nullptr ? queue->getAccelerationStructureBuffer() : nullptr;
            }
            return nullptr;
        }
    }

    Shader::~Shader()
    {
        // Frees the constant buffers the shader owns. Virtual calls made during destruction stop
        // at this class, so the unload inside reset is Shader's own and not that of a derived
        // class.
        reset();
    }

    bool Shader::load()
    {
        // No GPU work is done at this level; the state alone makes isReadyForRendering true. A
        // back-end with objects of its own has to override this.
        _loadState = LOADED;
        return true;
    }

    void Shader::unload()
    {
        _loadState = UNLOADED;
    }

    bool Shader::_hasUsableProgram(PROGRAM_TYPE type) const
    {
        // The null test must stay first, as the other two read the program. The type is compared
        // too, so a program of another kind counts as unusable even when it is ready.
        return _program != nullptr && _program->isReadyForRendering() && _program->getType() == type;
    }

    void Shader::reset()
    {
        // Runs before the lists are emptied, so an override of unload still finds the bindings in
        // place.
        unload();
        // The buffers are deleted while the list still holds their addresses, since clearing it
        // does not free them. The textures, samplers and UAV buffers below are merely dropped,
        // because their managers own them. The program stays set.
        for (const ShaderBoundResourceDesc<ConstantBuffer>& binding : _constantBuffers.getBindings())
            delete binding._resource;
        _constantBuffers.clear();
        _instanceMemorySlots.clear();
        _textures.clear();
        _samplers.clear();
        _uavBuffers.clear();
    }

    ShaderInstanceMemorySlot* Shader::addInstanceMemorySlot()
    {
        // The back-end makes the slot, so that it can be of its own class. When it gives none, the
        // list and the dirty flag stay as they were.
        ShaderInstanceMemorySlot* slot = _createInstanceMemorySlot();
        if (slot == nullptr)
            return nullptr;
        _instanceMemorySlots.append(slot);
        _dirtyInstanceData = true;
        return slot;
    }

    ShaderInstanceMemorySlot* Shader::getInstanceMemorySlot(unsigned int index)
    {
        ShaderInstanceMemorySlot* slot = _instanceMemorySlots.at(index);
        // The caller receives a slot it can change without the shader noticing, so handing one out
        // already counts as a change. The flag is only ever raised here: an index without a slot
        // leaves an earlier true in place. Code that just looks should use
        // getInstanceMemorySlotReadOnly, which does not touch the flag.
        _dirtyInstanceData = _dirtyInstanceData || slot != nullptr;
        return slot;
    }

    ShaderInstanceMemorySlot* Shader::getInstanceMemorySlotReadOnly(unsigned int index) const
    {
        return _instanceMemorySlots.at(index);
    }

    void Shader::changeInstanceMemorySlotOrder(unsigned int a, unsigned int b)
    {
        // The flag is raised only when the list reports a swap, so a refused index does not cause
        // needless work.
        if (_instanceMemorySlots.swap(a, b))
            _dirtyInstanceData = true;
    }

    void Shader::deleteInstanceMemorySlot(unsigned int index)
    {
        if (_instanceMemorySlots.remove(index))
            _dirtyInstanceData = true;
    }

    bool Shader::hasInstanceSlotSemanticName(const qvMemory::StringView& name) const
    {
        // Goes through the slots in order and stops at the first match; a shader without slots
        // gives false.
        for (const ShaderInstanceMemorySlot* slot : _instanceMemorySlots.getSlots())
            if (slot->getSemanticName() == name)
                return true;
        return false;
    }

    unsigned int Shader::getInstanceDataSize() const
    {
        return _instanceMemorySlots.getDataSize();
    }

    void Shader::fillInstanceDataBuffer(Entity* entity, void* destination)
    {
        // The slots write one after the other into destination for this entity. The caller
        // provides the memory, sized with getInstanceDataSize after the last change to the slots.
        _instanceMemorySlots.fill(destination, entity);
    }

    ConstantBuffer* Shader::addConstantBuffer(unsigned int slot, unsigned int space)
    {
        // The shader keeps ownership of the buffer it returns: deleteConstantBuffer, reset or the
        // destructor frees it, so callers must not. Null means the back-end made none and nothing
        // was added.
        ConstantBuffer* buffer = _createConstantBuffer();
        if (buffer != nullptr)
            _constantBuffers.append(buffer, slot, space);
        return buffer;
    }

    ConstantBuffer* Shader::getConstantBuffer(unsigned int slot, unsigned int space) const
    {
        return _constantBuffers.get(slot, space);
    }

    // A binding is found by slot and space together. Calling this with 0, 3, 1 moves the buffer at
    // slot 0 of space 1 to slot 3 and leaves it in space 1.
    void Shader::changeConstantBufferSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space)
    {
        _constantBuffers.changeSlot(oldSlot, newSlot, space);
    }

    // Here the two spaces come first and the slot last; all three are unsigned, so the compiler
    // will not notice a mix-up with changeConstantBufferSlot.
    void Shader::changeConstantBufferSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot)
    {
        _constantBuffers.changeSpace(oldSpace, newSpace, slot);
    }

    void Shader::deleteConstantBuffer(unsigned int slot, unsigned int space)
    {
        // The list gives back the pointer it took out, and the shader, as its owner, deletes it.
        // Pointers obtained earlier from getConstantBuffer are invalid from then on.
        delete _constantBuffers.remove(slot, space);
    }

    const ShaderBoundResourceDesc<ConstantBuffer>* Shader::getConstantBufferPerIndex(unsigned int index) const
    {
        // The index is a position in the list, for walking over all bindings, and has nothing to
        // do with the shader slot.
        return _constantBuffers.at(index);
    }

    // Despite the name, this list takes whatever a shader reads through a resource slot: the
    // import also puts buffers and acceleration structures here. The pointer is borrowed.
    void Shader::addTexture(ShaderResource* resource, unsigned int slot, unsigned int space) { _textures.add(resource, slot, space); }

    ShaderResource* Shader::getTexture(unsigned int slot, unsigned int space) const { return _textures.get(slot, space); }

    void Shader::setTexture(ShaderResource* resource, unsigned int slot, unsigned int space) { _textures.set(resource, slot, space); }

    void Shader::changeTextureSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space)
    {
        _textures.changeSlot(oldSlot, newSlot, space);
    }

    void Shader::changeTextureSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot)
    {
        _textures.changeSpace(oldSpace, newSpace, slot);
    }

    // Drops the binding and leaves the object alive, in contrast to deleteConstantBuffer.
    void Shader::forgetTexture(unsigned int slot, unsigned int space) { _textures.remove(slot, space); }

    const ShaderBoundResourceDesc<ShaderResource>* Shader::getTexturePerIndex(unsigned int index) const
    {
        return _textures.at(index);
    }

    void Shader::addSampler(Sampler* sampler, unsigned int slot, unsigned int space) { _samplers.add(sampler, slot, space); }

    Sampler* Shader::getSampler(unsigned int slot, unsigned int space) const { return _samplers.get(slot, space); }

    void Shader::setSampler(Sampler* sampler, unsigned int slot, unsigned int space) { _samplers.set(sampler, slot, space); }

    void Shader::changeSamplerSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space)
    {
        _samplers.changeSlot(oldSlot, newSlot, space);
    }

    void Shader::changeSamplerSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot)
    {
        _samplers.changeSpace(oldSpace, newSpace, slot);
    }

    void Shader::forgetSampler(unsigned int slot, unsigned int space) { _samplers.remove(slot, space); }

    const ShaderBoundResourceDesc<Sampler>* Shader::getSamplerPerIndex(unsigned int index) const
    {
        return _samplers.at(index);
    }

    // These buffers are borrowed from their manager as well. A buffer can also be bound for
    // reading through addTexture, which is a separate list.
    void Shader::addUavBuffer(Buffer* buffer, unsigned int slot, unsigned int space) { _uavBuffers.add(buffer, slot, space); }

    Buffer* Shader::getUavBuffer(unsigned int slot, unsigned int space) const { return _uavBuffers.get(slot, space); }

    void Shader::setUavBuffer(Buffer* buffer, unsigned int slot, unsigned int space) { _uavBuffers.set(buffer, slot, space); }

    void Shader::changeUavBufferSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space)
    {
        _uavBuffers.changeSlot(oldSlot, newSlot, space);
    }

    void Shader::changeUavBufferSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot)
    {
        _uavBuffers.changeSpace(oldSpace, newSpace, slot);
    }

    void Shader::forgetUavBuffer(unsigned int slot, unsigned int space) { _uavBuffers.remove(slot, space); }

    const ShaderBoundResourceDesc<Buffer>* Shader::getUavBufferPerIndex(unsigned int index) const
    {
        return _uavBuffers.at(index);
    }

    void Shader::forgetObject(const void* object)
    {
        if (object == nullptr)
            return;
        // Addresses are compared as objectAddress gives them, so callers have to pass an address
        // of that same kind; a pointer to one of several base classes may differ from it.
        if (objectAddress(_program) == object)
            _program = nullptr;
        _textures.forgetObject(object);
        _samplers.forgetObject(object);
        _uavBuffers.forgetObject(object);
        // The constant buffers themselves stay; each one is asked to drop its own references to
        // the object. No null test is needed, since addConstantBuffer adds only buffers that
        // exist.
        for (const ShaderBoundResourceDesc<ConstantBuffer>& binding : _constantBuffers.getBindings())
            binding._resource->forgetObject(object);
    }

    void Shader::exportClassToTree(qvExport::Node* node)
    {
        node->addMember("name")->setAsString(getResourceName());
        // Written as an object holding the name, one of the two forms the import accepts. A shader
        // without a program gets no such member.
        if (_program != nullptr)
            node->addMember("shaderProgram")->addMember("name")->setAsString(_program->getResourceName());
        // The buffers belong to this shader alone, so their full contents go into its declaration,
        // whereas the lists below write just the names of shared objects.
        exportBindings(node, "constantBuffers", "constantSlot", _constantBuffers,
                       [](qvExport::Node* element, ConstantBuffer* buffer) { buffer->exportClassToTree(element); });
        exportBindings(node, "resources", "textureSlot", _textures, [](qvExport::Node* element, ShaderResource* resource) {
            element->addMember("name")->setAsString(resource->getResourceName());
            // The import needs the type to know which manager to ask, and leaves out an entry that
            // has none.
            element->addMember("type")->setAsString(StructToString::getResourceTypeString(resource->getResourceTypeName()));
        });
        exportBindings(node, "samplers", "samplerSlot", _samplers, [](qvExport::Node* element, Sampler* sampler) {
            element->addMember("name")->setAsString(sampler->getResourceName());
        });
        exportBindings(node, "uavBuffers", "uavSlot", _uavBuffers, [](qvExport::Node* element, Buffer* buffer) {
            element->addMember("name")->setAsString(buffer->getResourceName());
        });
        // Written even when empty (null), so that a reader sees the shader has no per-instance data.
        qvExport::Node* instanceSlots = node->addMember("instanceSlots");
        for (ShaderInstanceMemorySlot* slot : _instanceMemorySlots.getSlots())
        {
            qvExport::Node* element = instanceSlots->addElement();
            slot->exportClassToTree(element);
            // The plain slot kind is the usual one and goes unmarked; the type is removed after
            // the slot's own export, so only other kinds carry it in the file.
            if (slot->getSlotType() == "ShaderInstanceMemorySlot")
                element->deleteMember("slotType");
        }
    }

    // Adds to what the shader already holds: nothing is cleared first, and constant buffers and
    // instance slots are appended to the existing ones. The shader's name is not read here.
    void Shader::importClassFromTree(qvExport::Node* node)
    {
        using namespace declaration;
        // The program by its name, or an object naming it.
        qvExport::Node* program = node->getMemberValue("shaderProgram", qvExport::NODE_VALUE_TYPE_STRING);
        // The object form is tried only when the member is not a string. A member that is neither,
        // such as the number 7, is logged, while a missing one is accepted in silence.
        if (program == nullptr)
        {
            qvExport::Node* described = node->getMemberValue("shaderProgram", qvExport::NODE_NATURE_OBJECT);
            program = described != nullptr ? stringMember(described, "name") : nullptr;
            if (described == nullptr && node->getMemberValue("shaderProgram") != nullptr)
                logRefusedMember(node, "shaderProgram", "a program name nor an object naming one");
        }
        // Without a name in the node, the program set earlier is kept.
        if (program != nullptr)
            setProgram(ProgramManager::getInstanceRef().createOrRetrieve(program->getValueAsString()));

        // The shader's own textures first: a texture-size slot of its buffers names one of them.
        importNamedBindings(node, "resources", "textureSlot",
                            [this](qvExport::Node* element, const qvMemory::StringView& name, unsigned int slot, unsigned int space) {
                                // An entry without a type is skipped, as its name alone does not
                                // tell which manager knows it.
                                if (qvExport::Node* type = stringMember(element, "type"))
                                    addTexture(resourceNamed(type->getValueAsString(), name), slot, space);
                            });
        if (qvExport::Node* buffers = declaration::arrayMember(node, "constantBuffers"))
        {
            for (unsigned int i = 0; i < buffers->getArraySize(); ++i)
            {
                // Read by its own loop and not by importNamedBindings, because a constant buffer
                // is described in place and needs no name.
                qvExport::Node* element = buffers->getArrayElement(i, qvExport::NODE_NATURE_OBJECT);
                if (element == nullptr)
                    continue;
                // The buffer has to exist before its contents can be read, so it is added at its
                // slot first. If the back-end makes none, this element is skipped and the loop
                // goes on.
                ConstantBuffer* buffer = addConstantBuffer(uintMemberOr0(element, "constantSlot"), uintMemberOr0(element, "space"));
                if (buffer != nullptr)
                    buffer->importClassFromTree(element);
            }
        }
        importNamedBindings(node, "samplers", "samplerSlot",
                            [this](qvExport::Node*, const qvMemory::StringView& name, unsigned int slot, unsigned int space) {
                                // A sampler not known yet is created under this name, and its
                                // settings can be read into it later.
                                addSampler(SamplerManager::getInstanceRef().createOrRetrieve(name), slot, space);
                            });
        importNamedBindings(node, "uavBuffers", "uavSlot",
                            [this](qvExport::Node*, const qvMemory::StringView& name, unsigned int slot, unsigned int space) {
                                addUavBuffer(BufferManager::getInstanceRef().createOrRetrieve(name), slot, space);
                            });
        if (qvExport::Node* slots = declaration::arrayMember(node, "instanceSlots"))
        {
            for (unsigned int i = 0; i < slots->getArraySize(); ++i)
            {
                // Slots are added in the order of the array, which becomes their order in the
                // instance data. Elements are not filtered by kind as in the arrays above: each
                // one makes a slot, whose own import reads the element. Adding also raises the
                // dirty flag.
                if (ShaderInstanceMemorySlot* slot = addInstanceMemorySlot())
                    slot->importClassFromTree(slots->getArrayElement(i));
            }
        }
    }
}
