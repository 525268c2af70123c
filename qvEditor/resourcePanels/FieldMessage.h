#pragma once

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/KindHooks.h>

#include <QuenvarMemory/String.h>

#include <array>

namespace qvEditor
{
    // One editable field of a resource kind as a message for both directions: the request sets the value on
    // the engine object and rebuilds it, the reply writes the same value into the tracked description.
    //
    // Field supplies:
    //   using Value = ...;   using Address = ...;   where in the object (a render target, say), or an empty struct
    //   static void set(Object& object, Value value, const Address& address);
    //   static void write(Description& description, Value value, const Address& address);
    template <class Kind, class Field>
    class FieldMessage : public Message
    {
    public:
        using Value = typename Field::Value;
        using Address = typename Field::Address;

        FieldMessage(const qvMemory::StringView& name, Value value, Address address = {})
            : m_name(name), m_value(value), m_address(address)
        {
        }

        // A name no longer tracked (erased meanwhile) changes nothing.
        void executeForUi() override
        {
            UiDataTracker<Kind>* tracker = UiDataTracker<Kind>::getInstance();
            typename Kind::Description* description = tracker->find(m_name);
            if (description == nullptr)
                return;
            Field::write(*description, m_value, m_address);
            tracker->notifyUpdated(m_name);
        }

        // A name the manager lacks (erased meanwhile) is dropped: making the object here would leave one no
        // panel lists, and a later create of the name would find it and stay silent.
        void executeForEngine() override
        {
            typename Kind::Object* object = Kind::manager()->get(m_name);
            if (object == nullptr)
                return;
            Field::set(*object, m_value, m_address);
            if constexpr (fieldChangeReloads<Kind>())
            {
                object->unload();
                object->load();
            }
            MessageOrchestrator::getInstance()->postToUi(new FieldMessage(m_name, m_value, m_address));
        }

        qvMemory::StringView getName() const { return m_name; }
        Value getValue() const { return m_value; }
        const Address& getAddress() const { return m_address; }

    private:
        qvMemory::String m_name;
        Value m_value;
        Address m_address;
    };

    struct NoAddress
    {
    };

    // A field set as a whole.
    template <class Object, class Description, class V, void (Object::*Setter)(V), V Description::*Member>
    struct WholeField
    {
        using Value = V;
        using Address = NoAddress;
        static void set(Object& object, Value value, const Address&) { (object.*Setter)(value); }
        static void write(Description& description, Value value, const Address&) { description.*Member = value; }
    };

    // A field sent as the name of its enum value (as a combo box labels it), turned into the value on both
    // sides by the renderer's name table.
    template <class Object, class Description, class E, void (Object::*Setter)(E), E Description::*Member,
              E (*FromName)(const qvMemory::StringView&)>
    struct NamedField
    {
        using Value = qvMemory::String;
        using Address = NoAddress;
        static void set(Object& object, const Value& value, const Address&) { (object.*Setter)(FromName(value)); }
        static void write(Description& description, const Value& value, const Address&)
        {
            description.*Member = FromName(value);
        }
    };

    // Indices past the end address the last slot, as the engine objects treat them.
    template <size_t N>
    unsigned int slotWithin(unsigned int slot)
    {
        return slot < N ? slot : unsigned(N - 1);
    }

    struct SlotAddress
    {
        unsigned int slot = 0;
    };

    // A field held once per slot (a render target, say).
    template <class Object, class Description, class V, size_t N, void (Object::*Setter)(V, unsigned int),
              std::array<V, N> Description::*Member>
    struct SlotField
    {
        using Value = V;
        using Address = SlotAddress;
        static void set(Object& object, Value value, const Address& at) { (object.*Setter)(value, at.slot); }
        static void write(Description& description, Value value, const Address& at)
        {
            (description.*Member)[slotWithin<N>(at.slot)] = value;
        }
    };

    struct ColumnAddress
    {
        unsigned int slot = 0;
        // The second column (alpha beside colour, say).
        bool second = false;
    };

    // A field held once per slot in two columns, each with its own setter and member.
    template <class Object, class Description, class V, size_t N, void (Object::*Setter)(V, unsigned int),
              void (Object::*SecondSetter)(V, unsigned int), std::array<V, N> Description::*Member,
              std::array<V, N> Description::*SecondMember>
    struct ColumnField
    {
        using Value = V;
        using Address = ColumnAddress;
        static void set(Object& object, Value value, const Address& at)
        {
            (object.*(at.second ? SecondSetter : Setter))(value, at.slot);
        }
        static void write(Description& description, Value value, const Address& at)
        {
            (description.*(at.second ? SecondMember : Member))[slotWithin<N>(at.slot)] = value;
        }
    };
}
