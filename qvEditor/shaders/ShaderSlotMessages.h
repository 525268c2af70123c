#pragma once

#include <qvEditor/shaders/ShaderEditMessage.h>

#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarMaths/Vector.h>

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvEditor
{
    // The two ordered slot lists a shader has, as the slot edits need them: the pass slots of one constant
    // buffer (addressed by its space and slot) and the shader's own instance slots (no address). Each row
    // supplies its Address, the renderer's owner of the list and the description's mirror of it, and what
    // an added slot starts as.
    struct ShaderPassSlotList
    {
        using Address = ShaderBufferAddress;
        using Owner = qvGraphics::ConstantBuffer;
        using Record = ShaderPassSlotUiData;

        static Owner* owner(qvGraphics::Shader& shader, const Address& address) { return address.find(shader); }
        static std::vector<Record>* records(ShaderUiData& data, const Address& address)
        {
            ShaderConstantBufferUiData* buffer = address.find(data);
            return buffer != nullptr ? &buffer->slots : nullptr;
        }
        static unsigned int count(const Owner& buffer) { return buffer.getPassMemorySlotCount(); }
        // A vector (0, 0, 0, 1).
        static bool add(Owner& buffer)
        {
            qvGraphics::ShaderPassMemorySlot* slot = buffer.addPassMemorySlot();
            if (slot != nullptr)
                slot->setFromVector(qvMaths::Vector(0.f, 0.f, 0.f, 1.f));
            return slot != nullptr;
        }
        static Record added()
        {
            Record record;
            record.type = qvGraphics::ShaderPassMemorySlot::VECTOR;
            record.values[3] = 1.f;
            return record;
        }
        static void move(Owner& buffer, unsigned int from, unsigned int to)
        {
            buffer.changePassMemorySlotOrder(from, to);
        }
        static void remove(Owner& buffer, unsigned int index) { buffer.deletePassMemorySlot(index); }
    };

    struct ShaderInstanceSlotList
    {
        struct Address
        {
        };
        using Owner = qvGraphics::Shader;
        using Record = int32_t;

        static Owner* owner(qvGraphics::Shader& shader, const Address&) { return &shader; }
        static std::vector<Record>* records(ShaderUiData& data, const Address&) { return &data.instanceSlotTypes; }
        static unsigned int count(const Owner& shader) { return shader.getInstanceMemorySlotCount(); }
        // The entity's world matrix.
        static bool add(Owner& shader)
        {
            qvGraphics::ShaderInstanceMemorySlot* slot = shader.addInstanceMemorySlot();
            if (slot != nullptr)
                slot->setAsWorldMatrix();
            return slot != nullptr;
        }
        static Record added() { return qvGraphics::ShaderInstanceMemorySlot::WORLD_MATRIX; }
        static void move(Owner& shader, unsigned int from, unsigned int to)
        {
            shader.changeInstanceMemorySlotOrder(from, to);
        }
        static void remove(Owner& shader, unsigned int index) { shader.deleteInstanceMemorySlot(index); }
    };

    // The fields of a slot-list edit: the shader, the list's address when it has one, and the slot's index
    // where the edit names one.
    template <class Derived, class List>
    class ShaderSlotListMessage : public ShaderEditMessage<Derived>
    {
        using Base = ShaderEditMessage<Derived>;
        static constexpr bool ADDRESSED = !std::is_empty<typename List::Address>::value;

    public:
        explicit ShaderSlotListMessage(const qvMemory::StringView& shaderName) : Base(shaderName)
        {
            static_assert(!ADDRESSED, "the list's address is missing");
        }
        ShaderSlotListMessage(const qvMemory::StringView& shaderName, uint32_t index) : Base(shaderName), m_index(index)
        {
            static_assert(!ADDRESSED, "the list's address is missing");
        }
        ShaderSlotListMessage(const qvMemory::StringView& shaderName, uint32_t space, uint32_t slot)
        : Base(shaderName)
        , m_address{space, slot}
        {
            static_assert(ADDRESSED, "the list has no address");
        }
        ShaderSlotListMessage(const qvMemory::StringView& shaderName, uint32_t space, uint32_t slot, uint32_t index)
        : Base(shaderName)
        , m_address{space, slot}
        , m_index(index)
        {
            static_assert(ADDRESSED, "the list has no address");
        }

        uint32_t getIndex() const { return m_index; }

    protected:
        // Null when the list is gone on that side.
        typename List::Owner* owner(qvGraphics::Shader& shader) const { return List::owner(shader, m_address); }
        // Null as well when the list holds no slot at the index.
        typename List::Owner* ownerOfIndexed(qvGraphics::Shader& shader) const
        {
            typename List::Owner* found = owner(shader);
            return found != nullptr && m_index < List::count(*found) ? found : nullptr;
        }
        std::vector<typename List::Record>* records(ShaderUiData& data) const { return List::records(data, m_address); }

        typename List::Address m_address{};
        uint32_t m_index = 0;
    };

    template <class List>
    class ShaderAddSlotMessage : public ShaderSlotListMessage<ShaderAddSlotMessage<List>, List>
    {
    public:
        using ShaderSlotListMessage<ShaderAddSlotMessage<List>, List>::ShaderSlotListMessage;

        bool applyToShader(qvGraphics::Shader& shader)
        {
            typename List::Owner* owner = this->owner(shader);
            return owner != nullptr && List::add(*owner);
        }

        bool applyToDescription(ShaderUiData& data)
        {
            auto* records = this->records(data);
            if (records == nullptr)
                return false;
            records->push_back(List::added());
            return true;
        }
    };

    // A slot past the end is no slot: nothing changes on either side.
    template <class List>
    class ShaderDeleteSlotMessage : public ShaderSlotListMessage<ShaderDeleteSlotMessage<List>, List>
    {
    public:
        using ShaderSlotListMessage<ShaderDeleteSlotMessage<List>, List>::ShaderSlotListMessage;

        bool applyToShader(qvGraphics::Shader& shader)
        {
            typename List::Owner* owner = this->ownerOfIndexed(shader);
            if (owner == nullptr)
                return false;
            List::remove(*owner, this->m_index);
            return true;
        }

        bool applyToDescription(ShaderUiData& data)
        {
            auto* records = this->records(data);
            if (records == nullptr || this->m_index >= records->size())
                return false;
            records->erase(records->begin() + this->m_index);
            return true;
        }
    };

    // The slot changes places with its neighbour, one up (STEP -1) or down (STEP 1); without that
    // neighbour nothing moves, on either side.
    template <class List, int STEP>
    class ShaderMoveSlotMessage : public ShaderSlotListMessage<ShaderMoveSlotMessage<List, STEP>, List>
    {
    public:
        using ShaderSlotListMessage<ShaderMoveSlotMessage<List, STEP>, List>::ShaderSlotListMessage;

        bool applyToShader(qvGraphics::Shader& shader)
        {
            typename List::Owner* owner = this->ownerOfIndexed(shader);
            if (owner == nullptr)
                return false;
            List::move(*owner, this->m_index, neighbour());
            return true;
        }

        bool applyToDescription(ShaderUiData& data)
        {
            auto* records = this->records(data);
            if (records == nullptr || this->m_index >= records->size() || neighbour() >= records->size())
                return false;
            std::swap((*records)[this->m_index], (*records)[neighbour()]);
            return true;
        }

    private:
        // Past every index above the first (unsigned), so that up from 0 finds none.
        uint32_t neighbour() const { return this->m_index + static_cast<uint32_t>(STEP); }
    };

    using ChangeShaderAddPassSlotMessage = ShaderAddSlotMessage<ShaderPassSlotList>;
    using ChangeShaderDelPassSlotMessage = ShaderDeleteSlotMessage<ShaderPassSlotList>;
    using ChangeShaderUpPassSlotMessage = ShaderMoveSlotMessage<ShaderPassSlotList, -1>;
    using ChangeShaderDownPassSlotMessage = ShaderMoveSlotMessage<ShaderPassSlotList, 1>;

    using ChangeShaderAddInstanceSlotMessage = ShaderAddSlotMessage<ShaderInstanceSlotList>;
    using ChangeShaderDelInstanceSlotMessage = ShaderDeleteSlotMessage<ShaderInstanceSlotList>;
    using ChangeShaderUpInstanceSlotMessage = ShaderMoveSlotMessage<ShaderInstanceSlotList, -1>;
    using ChangeShaderDownInstanceSlotMessage = ShaderMoveSlotMessage<ShaderInstanceSlotList, 1>;
}
