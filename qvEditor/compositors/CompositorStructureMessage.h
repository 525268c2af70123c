#pragma once

#include <qvEditor/compositors/CompositorAddress.h>
#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/compositors/CompositorLevels.h>
#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarMemory/String.h>

#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qvEditor
{
    // Where a structure message's value stands among its constructor's arguments: names come before the
    // positions, flags and kinds after them.
    enum VALUE_PLACE
    {
        VALUE_PLACE_NONE,
        VALUE_PLACE_FIRST,
        VALUE_PLACE_LAST
    };

    struct NoValue
    {
    };

    // One change of a compositor's structure as a message for both directions: posted to the engine queue
    // it changes the renderer's compositor, notifies the engine tracker and posts itself again; the reply
    // repeats the change at the same positions on the compositor's description. A compositor, node,
    // operations or pass that is not there (on either side) drops the message without a word.
    //
    // Row supplies:
    //   static constexpr COMPOSITOR_LEVEL DEPTH;   the deepest level that must exist
    //   static constexpr size_t POSITIONS;         how many positions the constructor takes (node, operations, item)
    //   static constexpr VALUE_PLACE PLACE;   using Value = ...;
    //   static std::optional<Value> applyToEngine(const ResolvedCompositor<EngineCompositorSide>&,
    //                                             const CompositorAddress&, const Value& request);   the reply's
    //                                             value, none when the request changes nothing
    //   static void applyToUi(const ResolvedCompositor<UiCompositorSide>&, const CompositorAddress&, Value&);
    template <class Row>
    class CompositorStructureMessage : public Message
    {
    public:
        using Value = typename Row::Value;

        // (compositor, positions...), (compositor, positions..., value) or (compositor, value, positions...).
        template <class... Arguments>
        explicit CompositorStructureMessage(const qvMemory::StringView& compositor, Arguments&&... arguments)
        : m_compositor(compositor)
        {
            constexpr bool hasValue = Row::PLACE != VALUE_PLACE_NONE;
            static_assert(sizeof...(Arguments) == Row::POSITIONS + (hasValue ? 1 : 0), "the class's fields");
            const auto all = std::forward_as_tuple(std::forward<Arguments>(arguments)...);
            constexpr size_t firstPosition = Row::PLACE == VALUE_PLACE_FIRST ? 1 : 0;
            m_address = addressFrom<firstPosition>(all, std::make_index_sequence<Row::POSITIONS>());
            if constexpr (Row::PLACE == VALUE_PLACE_FIRST)
                m_value = Value(std::get<0>(all));
            else if constexpr (Row::PLACE == VALUE_PLACE_LAST)
                m_value = Value(std::get<Row::POSITIONS>(all));
        }

        void executeForEngine() override
        {
            const auto found = resolveCompositor<EngineCompositorSide>(m_compositor, m_address, Row::DEPTH);
            if (!found.reaches(Row::DEPTH))
                return;
            std::optional<Value> reply = Row::applyToEngine(found, m_address, m_value);
            if (!reply)
                return;
            CompositorEngineDataTracker::getInstance()->notifyUpdated(found.compositor);
            MessageOrchestrator::getInstance()->postToUi(
                new CompositorStructureMessage(Reply(), m_compositor, m_address, std::move(*reply)));
        }

        void executeForUi() override
        {
            const auto found = resolveCompositor<UiCompositorSide>(m_compositor, m_address, Row::DEPTH);
            if (!found.reaches(Row::DEPTH))
                return;
            Row::applyToUi(found, m_address, m_value);
            CompositorUiDataTracker::getInstance()->notifyUpdated(m_compositor);
        }

        qvMemory::StringView getCompositorName() const { return m_compositor; }
        const CompositorAddress& getAddress() const { return m_address; }
        const Value& getValue() const { return m_value; }

    private:
        struct Reply
        {
        };

        CompositorStructureMessage(Reply, const qvMemory::String& compositor, const CompositorAddress& address,
                                   Value&& value)
        : m_compositor(compositor)
        , m_address(address)
        , m_value(std::move(value))
        {
        }

        template <size_t First, class Tuple, size_t... I>
        static CompositorAddress addressFrom(const Tuple& all, std::index_sequence<I...>)
        {
            const uint32_t positions[3] = {uint32_t(std::get<First + I>(all))...};
            return {positions[0], positions[1], positions[2]};
        }

        qvMemory::String m_compositor;
        CompositorAddress m_address;
        Value m_value{};
    };

    // Rows over the four lists of a compositor (nodes, operations, colour targets, passes), each with its
    // owning level and its erase and reorder operations on both sides.
    template <COMPOSITOR_LEVEL Owner, auto EngineErase, auto EngineSwap, auto UiEntries>
    struct CompositorList
    {
        static constexpr COMPOSITOR_LEVEL OWNER = Owner;
        static constexpr size_t POSITIONS = size_t(Owner) + 1;
        static constexpr auto ENGINE_ERASE = EngineErase;
        static constexpr auto ENGINE_SWAP = EngineSwap;

        template <class Side>
        static auto& entries(const ResolvedCompositor<Side>& found)
        {
            return levelOf<Owner>(found)->*UiEntries;
        }
    };

    using NodeList = CompositorList<COMPOSITOR_LEVEL_COMPOSITOR, &qvGraphics::Compositor::deleteNode,
                                    &qvGraphics::Compositor::changeNodeOrder, &CompositorUiData::nodes>;
    using OperationsList =
        CompositorList<COMPOSITOR_LEVEL_NODE, &qvGraphics::CompositorNode::deleteOperations,
                       &qvGraphics::CompositorNode::changeOperationsOrder, &CompositorNodeUiData::operations>;
    using ColorTargetList =
        CompositorList<COMPOSITOR_LEVEL_OPERATIONS, &qvGraphics::TargetOperations::removeColorTarget,
                       &qvGraphics::TargetOperations::changeColorTargetOrder, &TargetOperationsUiData::colorTargets>;
    using PassList = CompositorList<COMPOSITOR_LEVEL_OPERATIONS, &qvGraphics::TargetOperations::deletePass,
                                    &qvGraphics::TargetOperations::changePassOrder, &TargetOperationsUiData::passes>;

    // What every row declares: how deep it reaches, how many positions it takes, and its value.
    template <COMPOSITOR_LEVEL Depth, size_t Positions, VALUE_PLACE Place, class V>
    struct StructureRowShape
    {
        static constexpr COMPOSITOR_LEVEL DEPTH = Depth;
        static constexpr size_t POSITIONS = Positions;
        static constexpr VALUE_PLACE PLACE = Place;
        using Value = V;
    };

    template <class List>
    using ListRow = StructureRowShape<List::OWNER, List::POSITIONS, VALUE_PLACE_NONE, NoValue>;

    // Erases the entry at the position; outside the list nothing changes, yet both sides notify.
    template <class List>
    struct EraseEntryRow : ListRow<List>
    {
        static std::optional<NoValue> applyToEngine(const ResolvedCompositor<EngineCompositorSide>& found,
                                                    const CompositorAddress& address, const NoValue&)
        {
            (levelOf<List::OWNER>(found)->*List::ENGINE_ERASE)(positionIn<List::OWNER>(address));
            return NoValue();
        }
        static void applyToUi(const ResolvedCompositor<UiCompositorSide>& found, const CompositorAddress& address,
                              NoValue&)
        {
            eraseEntryAt(List::entries(found), positionIn<List::OWNER>(address));
        }
    };

    // Swaps the entry with the one Step places away (-1 up, +1 down); at either end nothing changes.
    template <class List, int Step>
    struct MoveEntryRow : ListRow<List>
    {
        static uint32_t other(uint32_t at) { return uint32_t(int64_t(at) + Step); }

        static std::optional<NoValue> applyToEngine(const ResolvedCompositor<EngineCompositorSide>& found,
                                                    const CompositorAddress& address, const NoValue&)
        {
            const uint32_t at = positionIn<List::OWNER>(address);
            (levelOf<List::OWNER>(found)->*List::ENGINE_SWAP)(at, other(at));
            return NoValue();
        }
        static void applyToUi(const ResolvedCompositor<UiCompositorSide>& found, const CompositorAddress& address,
                              NoValue&)
        {
            const uint32_t at = positionIn<List::OWNER>(address);
            swapEntries(List::entries(found), at, other(at));
        }
    };

    // Appends a new child with the renderer's defaults, and on the description a new record (empty texts,
    // no children, active).
    template <COMPOSITOR_LEVEL Owner, auto EngineAdd, auto UiChildren>
    struct AppendChildRow : StructureRowShape<Owner, size_t(Owner), VALUE_PLACE_NONE, NoValue>
    {

        static std::optional<NoValue> applyToEngine(const ResolvedCompositor<EngineCompositorSide>& found,
                                                    const CompositorAddress&, const NoValue&)
        {
            (levelOf<Owner>(found)->*EngineAdd)();
            return NoValue();
        }
        static void applyToUi(const ResolvedCompositor<UiCompositorSide>& found, const CompositorAddress&, NoValue&)
        {
            auto& children = levelOf<Owner>(found)->*UiChildren;
            children.push_back(std::make_unique<typename std::decay_t<decltype(children)>::value_type::element_type>());
        }
    };

    // Gives a node or operations a value: on the renderer through a setter or an action that may refuse
    // (false), on the description into a field or through an action.
    template <COMPOSITOR_LEVEL Level, VALUE_PLACE Place, class V, auto EngineAction, auto UiAction>
    struct SetValueRow : StructureRowShape<Level, size_t(Level), Place, V>
    {
        using Value = V;

        static std::optional<Value> applyToEngine(const ResolvedCompositor<EngineCompositorSide>& found,
                                                  const CompositorAddress&, const Value& value)
        {
            auto& object = *levelOf<Level>(found);
            if constexpr (std::is_member_function_pointer_v<decltype(EngineAction)>)
                (object.*EngineAction)(value);
            else if (!EngineAction(object, value))
                return std::nullopt;
            return value;
        }
        static void applyToUi(const ResolvedCompositor<UiCompositorSide>& found, const CompositorAddress&, Value& value)
        {
            auto& record = *levelOf<Level>(found);
            if constexpr (std::is_member_object_pointer_v<decltype(UiAction)>)
                record.*UiAction = value;
            else
                UiAction(record, value);
        }
    };
}
