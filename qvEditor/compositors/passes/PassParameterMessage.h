#pragma once

#include <qvEditor/compositors/CompositorAddress.h>
#include <qvEditor/compositors/CompositorEngineDataTracker.h>
#include <qvEditor/compositors/CompositorKind.h>
#include <qvEditor/compositors/passes/PassKindTable.h>
#include <qvEditor/compositors/ReferenceName.h>
#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarMemory/String.h>

#include <array>
#include <optional>
#include <type_traits>

namespace qvEditor
{
    // One setting of one pass kind as a message for both directions: the request sets it on the renderer's
    // pass, notifies the engine tracker and posts itself again; the reply writes it into the pass record.
    // Each side acts only on a pass of the row's kind; a compositor, node, operations or pass that is not
    // there drops the message without a word.
    //
    // Row supplies:
    //   static constexpr qvGraphics::PASS_TYPE KIND;   using Value = ...;
    //   static std::optional<Value> applyToEngine(PassKind<KIND>::Pass&, const Value& request);   the reply's
    //       value (what the pass now holds), none when the pass refuses it
    //   static void applyToUi(PassKind<KIND>::Settings&, const Value&);
    template <class Row>
    class PassParameterMessage : public Message
    {
    public:
        using Value = typename Row::Value;
        static constexpr qvGraphics::PASS_TYPE KIND = Row::KIND;
        using Kind = PassKind<Row::KIND>;
        static constexpr bool NAMES_RESOURCE = std::is_same_v<Value, qvMemory::String>;

        // A value: (compositor, node, operations, pass, value), the value braced when it has several parts.
        template <class V = Value, std::enable_if_t<!std::is_same_v<V, qvMemory::String>, int> = 0>
        PassParameterMessage(const qvMemory::StringView& compositor, uint32_t node, uint32_t operations, uint32_t pass,
                             const Value& value)
        : m_compositor(compositor)
        , m_address{node, operations, pass}
        , m_value(value)
        {
        }

        // A named resource: (compositor, name, node, operations, pass).
        template <class V = Value, std::enable_if_t<std::is_same_v<V, qvMemory::String>, int> = 0>
        PassParameterMessage(const qvMemory::StringView& compositor, const qvMemory::StringView& name, uint32_t node,
                             uint32_t operations, uint32_t pass)
        : m_compositor(compositor)
        , m_address{node, operations, pass}
        , m_value(name)
        {
        }

        void executeForEngine() override
        {
            const auto found = resolveCompositor<EngineCompositorSide>(m_compositor, m_address, COMPOSITOR_LEVEL_PASS);
            if (!found.reaches(COMPOSITOR_LEVEL_PASS))
                return;
            typename Kind::Pass* pass = passOfKind<Row::KIND>(found.pass);
            if (pass == nullptr)
                return;
            std::optional<Value> reply = Row::applyToEngine(*pass, m_value);
            if (!reply)
                return;
            CompositorEngineDataTracker::getInstance()->notifyUpdated(found.compositor);
            MessageOrchestrator::getInstance()->postToUi(new PassParameterMessage(m_compositor, m_address, *reply));
        }

        void executeForUi() override
        {
            const auto found = resolveCompositor<UiCompositorSide>(m_compositor, m_address, COMPOSITOR_LEVEL_PASS);
            if (!found.reaches(COMPOSITOR_LEVEL_PASS))
                return;
            auto* settings = found.pass->template settingsOf<typename Kind::Settings>();
            if (settings == nullptr || found.pass->type != descriptionTypeOf(Row::KIND))
                return;
            Row::applyToUi(*settings, m_value);
            CompositorUiDataTracker::getInstance()->notifyUpdated(m_compositor);
        }

        qvMemory::StringView getCompositorName() const { return m_compositor; }
        const CompositorAddress& getAddress() const { return m_address; }
        const Value& getValue() const { return m_value; }

        // The setting as the pass description holds it (what the pass windows show); none for a pass of
        // another kind.
        static std::optional<Value> describedValue(const PassUiData& pass)
        {
            const auto* settings = std::get_if<typename Kind::Settings>(&pass.settings);
            if (settings == nullptr || pass.type != descriptionTypeOf(Row::KIND))
                return std::nullopt;
            return Row::valueOf(*settings);
        }

    private:
        PassParameterMessage(const qvMemory::String& compositor, const CompositorAddress& address, const Value& value)
        : m_compositor(compositor)
        , m_address(address)
        , m_value(value)
        {
        }

        qvMemory::String m_compositor;
        CompositorAddress m_address;
        Value m_value;
    };

    // Any object, or none, may be set.
    struct AnyReference
    {
        template <class T>
        static bool accepts(const T*, const qvMemory::String&)
        {
            return true;
        }
    };

    // A named resource, looked up without creating: a name no object has clears the pass's reference, and
    // the reply carries the name of what the pass then holds (empty for none).
    template <qvGraphics::PASS_TYPE K, class Manager, auto Setter, auto Getter, auto Member,
              class Acceptance = AnyReference>
    struct NamedReferenceRow
    {
        static constexpr qvGraphics::PASS_TYPE KIND = K;
        using Value = qvMemory::String;

        static std::optional<Value> applyToEngine(typename PassKind<K>::Pass& pass, const Value& name)
        {
            auto* object = Manager::getInstance()->get(name);
            if (!Acceptance::accepts(object, name))
                return std::nullopt;
            (pass.*Setter)(object);
            return referenceName((pass.*Getter)());
        }
        static void applyToUi(typename PassKind<K>::Settings& settings, const Value& name) { settings.*Member = name; }
        static Value valueOf(const typename PassKind<K>::Settings& settings) { return settings.*Member; }
    };

    // One setter and the description field it shows.
    template <auto Setter, auto Member>
    struct PassField
    {
        static constexpr auto SETTER = Setter;
        static constexpr auto MEMBER = Member;
    };

    // Values of one type, each to its own field, set in the fields' order: a flag or a count alone, or
    // groups of counts.
    template <qvGraphics::PASS_TYPE K, class V, class... Fields>
    struct ValuesRow
    {
        static constexpr qvGraphics::PASS_TYPE KIND = K;
        static constexpr size_t COUNT = sizeof...(Fields);
        using Value = std::conditional_t<COUNT == 1, V, std::array<V, COUNT>>;

        static std::optional<Value> applyToEngine(typename PassKind<K>::Pass& pass, const Value& value)
        {
            size_t at = 0;
            ((pass.*Fields::SETTER)(part(value, at++)), ...);
            return value;
        }
        static void applyToUi(typename PassKind<K>::Settings& settings, const Value& value)
        {
            size_t at = 0;
            ((settings.*Fields::MEMBER = part(value, at++)), ...);
        }
        static Value valueOf(const typename PassKind<K>::Settings& settings)
        {
            if constexpr (COUNT == 1)
                return ((settings.*Fields::MEMBER), ...);
            else
                return Value{settings.*Fields::MEMBER...};
        }

    private:
        static V part(const Value& value, size_t at)
        {
            if constexpr (COUNT == 1)
                return value;
            else
                return value[at];
        }
    };

    // Red, green, blue, alpha.
    struct ClearColorRow
    {
        static constexpr qvGraphics::PASS_TYPE KIND = qvGraphics::PASS_CLEAR_TARGETS;
        using Value = std::array<float, 4>;

        static qvMaths::Vector colorOf(const Value& value) { return {value[0], value[1], value[2], value[3]}; }
        static std::optional<Value> applyToEngine(qvGraphics::ClearTargetsPass& pass, const Value& value)
        {
            pass.setClearColor(colorOf(value));
            return value;
        }
        static void applyToUi(ClearTargetsSettings& settings, const Value& value)
        {
            settings.clearColor = colorOf(value);
        }
        static Value valueOf(const ClearTargetsSettings& settings)
        {
            const qvMaths::Vector& color = settings.clearColor;
            return {color.x, color.y, color.z, color.w};
        }
    };

    // A raytracing pass takes only a shader whose program is a loaded raytracing program; any other (or no
    // shader of the name) is refused with a log line, changing nothing.
    struct RaytracingShaderOnly
    {
        static bool accepts(const qvGraphics::Shader* shader, const qvMemory::String& name);
    };
}
