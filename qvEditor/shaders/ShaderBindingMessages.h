/*
 * Carries the shader panel's edits of a shader's bindings: adding one, deleting one, moving one
 * and changing its source. Each message template takes a Bindings kind, whose members name the
 * renderer calls and the description list to use; the aliases at the end make the concrete
 * messages. ShaderEditMessage runs applyToShader on the request, copies the whole message as the
 * reply, and runs applyToDescription on that copy. Whatever the first step finds out, such as the
 * slot or m_bound, must therefore be kept in members for the second.
 */
#pragma once

#include <qvEditor/shaders/ShaderBindingKinds.h>
#include <qvEditor/shaders/ShaderEditMessage.h>

#include <QuenvarGraphics/resources/ShaderBoundResourceDesc.h>

#include <cstdint>
#include <type_traits>
#include <vector>

namespace qvEditor
{
    // The description's binding lists mirror the renderer's, in binding order: these do to a list what the
    // renderer does to its bindings, so that the two stay alike.
    namespace ShaderRecords
    {
        // Scans from the front, so of several records with the same space and slot the earliest in
        // binding order is returned. The pointer goes into the vector and stays good only until
        // the list grows or loses an element; null means no match.
        template <class Record>
        Record* first(std::vector<Record>& records, uint32_t space, uint32_t slot)
        {
            for (Record& record : records)
                if (record.space == space && record.slot == slot)
                    return &record;
            return nullptr;
        }

        template <class Record>
        bool removeFirst(std::vector<Record>& records, uint32_t space, uint32_t slot)
        {
            Record* found = first(records, space, slot);
            if (found == nullptr)
                return false;
            // Subtracting data() from the pointer gives the index: a match in the third record
            // gives 2, and begin() + 2 is erased. The later records move up, which keeps the
            // binding order.
            records.erase(records.begin() + (found - records.data()));
            return true;
        }
    }

    // A new binding of the kind at the first free slot of register space 0, on the kind's default object or
    // the one named. The reply carries the slot; a binding that bound nothing (no such object) is reported
    // and appears in no description.
    template <class Bindings>
    class ShaderAddBindingMessage : public ShaderEditMessage<ShaderAddBindingMessage<Bindings>>
    {
        using Base = ShaderEditMessage<ShaderAddBindingMessage<Bindings>>;

    public:
        // The slot of a request is not read: the engine side chooses it.
        template <class B = Bindings, std::enable_if_t<(B::DEFAULT_NAME != nullptr), int> = 0>
        ShaderAddBindingMessage(const qvMemory::StringView& shaderName, uint32_t slot)
        : Base(shaderName)
        , m_resourceName(Bindings::DEFAULT_NAME)
        , m_slot(slot)
        {
        }
        // DEFAULT_NAME decides at compile time which constructor a kind has: with a default it
        // takes no name, without one it must be given a name. B repeats Bindings because enable_if
        // can drop a constructor only over a template parameter of its own.
        template <class B = Bindings, std::enable_if_t<(B::DEFAULT_NAME == nullptr), int> = 0>
        ShaderAddBindingMessage(const qvMemory::StringView& shaderName, const qvMemory::StringView& resourceName,
                                uint32_t slot)
        : Base(shaderName)
        , m_resourceName(resourceName)
        , m_slot(slot)
        {
        }

        bool applyToShader(qvGraphics::Shader& shader)
        {
            // Kept in the member rather than a local, because the reply is copied from this object
            // afterwards and records the binding at this slot.
            m_slot = freeShaderSlot<Bindings>(shader);
            m_bound = Bindings::add(shader, m_resourceName, m_slot);
            if (!m_bound)
                this->reportMissing(Bindings::WORDS, m_resourceName);
            // True even when nothing was bound, so that a reply still goes out and its getBound()
            // can tell the failure.
            return true;
        }

        bool applyToDescription(ShaderUiData& data)
        {
            if (!m_bound)
                return false;
            (data.*Bindings::RECORDS).push_back(Bindings::record(m_resourceName, m_slot));
            return true;
        }

        qvMemory::StringView getResourceName() const { return m_resourceName; }
        uint32_t getSlot() const { return m_slot; }
        // Also false on a request whose applyToShader has not run yet, so it tells something only
        // on a reply.
        bool getBound() const { return m_bound; }

    private:
        qvMemory::String m_resourceName;
        uint32_t m_slot = 0;
        bool m_bound = false;
    };

    // The first binding of the kind at (space, slot) goes.
    template <class Bindings>
    class ShaderDeleteBindingMessage : public ShaderEditMessage<ShaderDeleteBindingMessage<Bindings>>
    {
        using Base = ShaderEditMessage<ShaderDeleteBindingMessage<Bindings>>;

    public:
        ShaderDeleteBindingMessage(const qvMemory::StringView& shaderName, uint32_t space, uint32_t slot)
        : Base(shaderName)
        , m_space(space)
        , m_slot(slot)
        {
        }

        // FORGET takes the slot before the space, the reverse of the constructor's order; both are
        // uint32_t, so the compiler would not notice a swap.
        bool applyToShader(qvGraphics::Shader& shader)
        {
            (shader.*Bindings::FORGET)(m_slot, m_space);
            return true;
        }

        bool applyToDescription(ShaderUiData& data)
        {
            return ShaderRecords::removeFirst(data.*Bindings::RECORDS, m_space, m_slot);
        }

    private:
        uint32_t m_space;
        uint32_t m_slot;
    };

    // A binding moves to another slot, then to another space; a binding already there takes the old one
    // (the renderer exchanges them), in the description too.
    template <class Bindings>
    class ShaderRebindMessage : public ShaderEditMessage<ShaderRebindMessage<Bindings>>
    {
        using Base = ShaderEditMessage<ShaderRebindMessage<Bindings>>;
        using Record = typename Bindings::Record;

    public:
        ShaderRebindMessage(const qvMemory::StringView& shaderName, uint32_t oldSpace, uint32_t oldSlot,
                            uint32_t newSpace, uint32_t newSlot)
        : Base(shaderName)
        , m_oldSpace(oldSpace)
        , m_oldSlot(oldSlot)
        , m_newSpace(newSpace)
        , m_newSlot(newSlot)
        {
        }

        // Moves one key at a time: from space 0, slot 2 to space 1, slot 5 the binding goes to (0,
        // 5) first and then to (1, 5), which is why the second call looks for the new slot. A
        // binding that was at (0, 5) ends at (0, 2), and one that was at (1, 5) ends at (0, 5).
        bool applyToShader(qvGraphics::Shader& shader)
        {
            (shader.*Bindings::CHANGE_SLOT)(m_oldSlot, m_newSlot, m_oldSpace);
            (shader.*Bindings::CHANGE_SPACE)(m_oldSpace, m_newSpace, m_newSlot);
            return true;
        }

        bool applyToDescription(ShaderUiData& data)
        {
            std::vector<Record>& records = data.*Bindings::RECORDS;
            // The same two exchanges in the same order as applyToShader. Each result has its own
            // variable: joined directly by ||, a successful first exchange would skip the second.
            const bool slotMoved =
                qvGraphics::exchangeBindingKey(records, &Record::slot, &Record::space, m_oldSlot, m_newSlot, m_oldSpace);
            const bool spaceMoved =
                qvGraphics::exchangeBindingKey(records, &Record::space, &Record::slot, m_oldSpace, m_newSpace, m_newSlot);
            return slotMoved || spaceMoved;
        }

    private:
        uint32_t m_oldSpace;
        uint32_t m_oldSlot;
        uint32_t m_newSpace;
        uint32_t m_newSlot;
    };

    // The binding at (space, slot) gets the object the chooser's text names, or is made there. When the
    // text names nothing the renderer drops the binding, which is reported, and the description drops it
    // too.
    template <class Bindings>
    class ShaderBindingSourceMessage : public ShaderEditMessage<ShaderBindingSourceMessage<Bindings>>
    {
        using Base = ShaderEditMessage<ShaderBindingSourceMessage<Bindings>>;
        using Record = typename Bindings::Record;

    public:
        ShaderBindingSourceMessage(const qvMemory::StringView& shaderName, const qvMemory::StringView& source,
                                   uint32_t space, uint32_t slot)
        : Base(shaderName)
        , m_source(source)
        , m_space(space)
        , m_slot(slot)
        {
        }

        bool applyToShader(qvGraphics::Shader& shader)
        {
            // SET is called with a null resource as well, because that call is what makes the
            // renderer drop the old binding.
            const char* words = Bindings::WORDS;
            typename Bindings::Resource* resource = Bindings::source(m_source, m_shownName, words);
            (shader.*Bindings::SET)(resource, m_slot, m_space);
            m_bound = resource != nullptr;
            if (!m_bound)
                this->reportMissing(words, m_shownName);
            return true;
        }

        bool applyToDescription(ShaderUiData& data)
        {
            std::vector<Record>& records = data.*Bindings::RECORDS;
            if (!m_bound)
                return ShaderRecords::removeFirst(records, m_space, m_slot);
            // A record already there keeps its place in the list and only changes its name;
            // otherwise a new one goes to the end.
            if (Record* record = ShaderRecords::first(records, m_space, m_slot))
                record->resourceName = m_shownName;
            else
                records.push_back(Record{m_shownName, m_space, m_slot});
            return true;
        }

        qvMemory::StringView getShownName() const { return m_shownName; }
        bool getBound() const { return m_bound; }

    private:
        qvMemory::String m_source;
        uint32_t m_space;
        uint32_t m_slot;
        // Empty until applyToShader hands it to Bindings::source; the record and the report use
        // this name, not the text in m_source.
        qvMemory::String m_shownName;
        bool m_bound = false;
    };

    using ChangeShaderAddTextureMessage = ShaderAddBindingMessage<ShaderTextureBindings>;
    using ChangeShaderAddSamplerMessage = ShaderAddBindingMessage<ShaderSamplerBindings>;
    using ChangeShaderAddUavMessage = ShaderAddBindingMessage<ShaderUavBindings>;
    using ChangeShaderAddConstantBufferMessage = ShaderAddBindingMessage<ShaderConstantBufferBindings>;

    using ChangeShaderDelTextureMessage = ShaderDeleteBindingMessage<ShaderTextureBindings>;
    using ChangeShaderDelSamplerMessage = ShaderDeleteBindingMessage<ShaderSamplerBindings>;
    using ChangeShaderDelUavMessage = ShaderDeleteBindingMessage<ShaderUavBindings>;
    using ChangeShaderDelConstantBufferMessage = ShaderDeleteBindingMessage<ShaderConstantBufferBindings>;

    using ChangeShaderTextureBindingsMessage = ShaderRebindMessage<ShaderTextureBindings>;
    using ChangeShaderSamplerBindingsMessage = ShaderRebindMessage<ShaderSamplerBindings>;
    using ChangeShaderUavBindingsMessage = ShaderRebindMessage<ShaderUavBindings>;
    using ChangeShaderConstantBufferBindingsMessage = ShaderRebindMessage<ShaderConstantBufferBindings>;

    using ChangeShaderTextureSourceMessage = ShaderBindingSourceMessage<ShaderTextureBindings>;
    using ChangeShaderSamplerSourceMessage = ShaderBindingSourceMessage<ShaderSamplerBindings>;
    using ChangeShaderUavSourceMessage = ShaderBindingSourceMessage<ShaderUavBindings>;
}
