#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/resources/Resource.h>
#include <QuenvarGraphics/resources/ShaderBoundResourceDesc.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderSlotList.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    class Buffer;
    class ConstantBuffer;
    class Entity;
    class Program;
    class Sampler;

    // A program tied to everything it reads when drawing: constant buffers it owns, and textures, samplers
    // and unordered-access buffers it only points at, each bound at a register slot and space, plus the
    // per-instance values in instance-data order. The back-end subclass builds its GPU tables from these.
    class QV_GRAPHICS_API Shader : public Resource, public qvExport::Exportable
    {
    public:
        Shader(const Shader&) = delete;
        Shader& operator=(const Shader&) = delete;
        ~Shader() override;

        // Loading only marks the shader usable; its program loads on its own.
        bool load() override;
        void unload() override;

        virtual void setProgram(Program* program) { _program = program; }
        virtual void setMaxInstancePerBuffer(unsigned int count) { _maxInstancePerBuffer = count; }

        virtual ShaderInstanceMemorySlot* addInstanceMemorySlot();
        // For editing: the instance layout is marked dirty.
        virtual ShaderInstanceMemorySlot* getInstanceMemorySlot(unsigned int index);
        virtual ShaderInstanceMemorySlot* getInstanceMemorySlotReadOnly(unsigned int index) const;
        virtual void changeInstanceMemorySlotOrder(unsigned int a, unsigned int b);
        virtual void deleteInstanceMemorySlot(unsigned int index);
        unsigned int getInstanceMemorySlotCount() const { return _instanceMemorySlots.getCount(); }
        bool hasInstanceSlotSemanticName(const qvMemory::StringView& name) const;
        // Bytes of one instance's data, and that data: the slots' values packed in slot order.
        unsigned int getInstanceDataSize() const;
        void fillInstanceDataBuffer(Entity* entity, void* destination);

        // Bindings. Lookups act on the first binding at (slot, space); adding never looks for one. Adding or
        // setting null removes the first binding at the key. The slot and space changes swap the last
        // binding at the old value with the last one at the new value.
        ConstantBuffer* addConstantBuffer(unsigned int slot, unsigned int space);
        ConstantBuffer* getConstantBuffer(unsigned int slot, unsigned int space) const;
        void changeConstantBufferSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space);
        void changeConstantBufferSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot);
        void deleteConstantBuffer(unsigned int slot, unsigned int space);
        const ShaderBoundResourceDesc<ConstantBuffer>* getConstantBufferPerIndex(unsigned int index) const;

        void addTexture(ShaderResource* resource, unsigned int slot, unsigned int space);
        ShaderResource* getTexture(unsigned int slot, unsigned int space) const;
        void setTexture(ShaderResource* resource, unsigned int slot, unsigned int space);
        void changeTextureSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space);
        void changeTextureSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot);
        void forgetTexture(unsigned int slot, unsigned int space);
        const ShaderBoundResourceDesc<ShaderResource>* getTexturePerIndex(unsigned int index) const;

        void addSampler(Sampler* sampler, unsigned int slot, unsigned int space);
        Sampler* getSampler(unsigned int slot, unsigned int space) const;
        void setSampler(Sampler* sampler, unsigned int slot, unsigned int space);
        void changeSamplerSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space);
        void changeSamplerSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot);
        void forgetSampler(unsigned int slot, unsigned int space);
        const ShaderBoundResourceDesc<Sampler>* getSamplerPerIndex(unsigned int index) const;

        void addUavBuffer(Buffer* buffer, unsigned int slot, unsigned int space);
        Buffer* getUavBuffer(unsigned int slot, unsigned int space) const;
        void setUavBuffer(Buffer* buffer, unsigned int slot, unsigned int space);
        void changeUavBufferSlot(unsigned int oldSlot, unsigned int newSlot, unsigned int space);
        void changeUavBufferSpace(unsigned int oldSpace, unsigned int newSpace, unsigned int slot);
        void forgetUavBuffer(unsigned int slot, unsigned int space);
        const ShaderBoundResourceDesc<Buffer>* getUavBufferPerIndex(unsigned int index) const;

        // Every binding of a kind, in binding order, for the back-ends that bind them all.
        const std::vector<ShaderBoundResourceDesc<ConstantBuffer>>& getConstantBufferBindings() const { return _constantBuffers.getBindings(); }
        const std::vector<ShaderBoundResourceDesc<ShaderResource>>& getTextureBindings() const { return _textures.getBindings(); }
        const std::vector<ShaderBoundResourceDesc<Sampler>>& getSamplerBindings() const { return _samplers.getBindings(); }
        const std::vector<ShaderBoundResourceDesc<Buffer>>& getUavBufferBindings() const { return _uavBuffers.getBindings(); }

        // Drops the program, bindings and slot references to an object that is going away.
        void forgetObject(const void* object);

        // Unloads and empties every binding and instance slot; the program, id, instance count and flags stay.
        void reset();

        // Whether the program is set, compiled (ready for rendering or loaded) and of the kind a use needs.
        bool isUsableScene() const { return _hasUsableProgram(PROGRAM_PIPELINE); }
        bool isUsablePostProcess() const { return _hasUsableProgram(PROGRAM_PIPELINE); }
        bool isUsableCompute() const { return _hasUsableProgram(PROGRAM_COMPUTE); }
        bool isUsableGeometry() const { return _hasUsableProgram(PROGRAM_GEOMETRY); }
        bool isUsableRaytracing() const { return _hasUsableProgram(PROGRAM_RAYTRACING); }

        Program* getProgram() const { return _program; }
        unsigned int getId() const { return _id; }
        void setId(unsigned int id) { _id = id; }
        unsigned int getMaxInstancePerBuffer() const { return _maxInstancePerBuffer; }
        bool getIsBuiltInShader() const { return _isBuiltInShader; }
        void setIsBuiltInShader(bool builtIn) { _isBuiltInShader = builtIn; }
        // Set when the instance-slot layout changed; the back-end rebuilds its instance layout and clears it.
        bool getDirtyInstanceData() const { return _dirtyInstanceData; }
        void setDirtyInstanceData(bool dirty) { _dirtyInstanceData = dirty; }

        void exportClassToTree(qvExport::Node* node) override;
        // Adds to what the shader holds; objects named are made in their managers when missing.
        void importClassFromTree(qvExport::Node* node) override;

    protected:
        Shader() { _resourceType = SHADER; }

        virtual ConstantBuffer* _createConstantBuffer() = 0;
        virtual ShaderInstanceMemorySlot* _createInstanceMemorySlot() = 0;

    private:
        bool _hasUsableProgram(PROGRAM_TYPE type) const;

        Program* _program = nullptr;
        ShaderBindingList<ConstantBuffer> _constantBuffers;
        ShaderBindingList<ShaderResource> _textures;
        ShaderBindingList<Sampler> _samplers;
        ShaderBindingList<Buffer> _uavBuffers;
        ShaderSlotList<ShaderInstanceMemorySlot> _instanceMemorySlots;
        unsigned int _id = 0;
        unsigned int _maxInstancePerBuffer = 256;
        bool _isBuiltInShader = false;
        bool _dirtyInstanceData = false;
    };
}
