/*
 * Defines what the generic resource-panel code needs to know about blend states. BlendStateUiData
 * holds the values a panel shows, and BlendStateKind ties that type to the engine object, its
 * manager, its loader and its life-cycle messages. The field types then pair engine setters with
 * members of the UI copy, and FieldMessage turns each pairing into a message type that the panel's
 * controls post.
 */
#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/FieldMessage.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarMemory/String.h>

#include <array>

namespace qvEditor
{
    // The UI thread's copy of one engine blend state, as the engine accepted it.
    struct BlendStateUiData
    {
        // Taken from the engine, so the arrays here, the field types below and the panel's loops
        // all share one count.
        static constexpr size_t TARGETS = qvGraphics::BlendState::TARGET_COUNT;

        qvMemory::String name;
        // These are parallel arrays indexed by render target: entry 2 of each one together
        // describes target 2. Colour and alpha have separate factors and operations, while the
        // write mask and the switch exist once per target.
        std::array<qvGraphics::BLEND, TARGETS> srcBlend{qvGraphics::BLEND_ONE};
        std::array<qvGraphics::BLEND, TARGETS> destBlend{qvGraphics::BLEND_ONE};
        std::array<qvGraphics::BLEND_OP, TARGETS> blendOp{qvGraphics::BLEND_OP_ADD};
        std::array<qvGraphics::BLEND, TARGETS> srcBlendAlpha{qvGraphics::BLEND_ONE};
        std::array<qvGraphics::BLEND, TARGETS> destBlendAlpha{qvGraphics::BLEND_ONE};
        std::array<qvGraphics::BLEND_OP, TARGETS> blendOpAlpha{qvGraphics::BLEND_OP_ADD};
        std::array<qvGraphics::COLOR_WRITE_ENABLE, TARGETS> writeMask{qvGraphics::COLOR_WRITE_ENABLE_ALL};
        // Empty braces leave every target switched off until a state is read.
        std::array<bool, TARGETS> enabled{};
        bool alphaToCoverage = false;
        // While this is false the panel lets the user edit target 0 only; the other targets keep
        // their stored values.
        bool independentBlend = false;

        // Graphics thread: every value as the state holds it, channel combinations of the mask included.
        void fillFromEngine(qvGraphics::BlendState* state);
    };

    // Passed as a template argument and not meant to be instantiated: it consists of aliases and
    // static functions. The message aliases name templates over this struct while it is still
    // incomplete, which works because naming a specialisation does not instantiate it. Using a
    // member of one of them inside the struct would.
    struct BlendStateKind : ResourceKindConstants<RESOURCE_KIND_BLEND_STATE>
    {
        using Description = BlendStateUiData;
        using Object = qvGraphics::BlendState;
        using CreateMessage = CreateKindMessage<BlendStateKind>;
        using EraseMessage = EraseKindMessage<BlendStateKind>;
        using RenameMessage = RenameKindMessage<BlendStateKind>;
        using LoadMessage = LoadKindDeclMessage<BlendStateKind>;
        using SaveMessage = SaveKindDeclMessage<BlendStateKind>;

        // Graphics thread.
        static qvGraphics::BlendStateManager* manager();
        // Returns the loader's result object, not a bare state, so the outcome stays with the
        // caller to examine.
        static qvGraphics::ContentLoadResult<qvGraphics::BlendState> loadDeclaration(const qvMemory::StringView& path);
    };

    using BlendStateUiDataTracker = UiDataTracker<BlendStateKind>;
    using BlendStateUiListener = UiListener<BlendStateKind>;
    using CreateBlendStateMessage = BlendStateKind::CreateMessage;
    using EraseBlendStateMessage = BlendStateKind::EraseMessage;
    using RenameBlendStateMessage = BlendStateKind::RenameMessage;
    using LoadBlendStateDeclMessage = BlendStateKind::LoadMessage;
    using SaveBlendStateDeclMessage = BlendStateKind::SaveMessage;

    namespace BlendStateFields
    {
        using State = qvGraphics::BlendState;
        using Data = BlendStateUiData;
        // Sizes the fields that have one value per target. A whole field has no address, a slot
        // field takes a target, and a column field takes a target and a column. Src at {2, true},
        // for instance, goes with setSrcBlendAlpha and srcBlendAlpha[2]. Each setter must stay
        // paired with the member holding the same value, as both have the same types for colour
        // and alpha and a swap would still compile.
        constexpr size_t N = BlendStateUiData::TARGETS;

        using AlphaCoverage = WholeField<State, Data, bool, &State::setAlphaToCoverage, &Data::alphaToCoverage>;
        using Independent = WholeField<State, Data, bool, &State::setIndependentBlend, &Data::independentBlend>;
        using Enable = SlotField<State, Data, bool, N, &State::setBlendEnabled, &Data::enabled>;
        using Mask = SlotField<State, Data, qvGraphics::COLOR_WRITE_ENABLE, N, &State::setWriteMask, &Data::writeMask>;
        // The second column is alpha.
        using Src = ColumnField<State, Data, qvGraphics::BLEND, N, &State::setSrcBlend, &State::setSrcBlendAlpha,
                                &Data::srcBlend, &Data::srcBlendAlpha>;
        using Dest = ColumnField<State, Data, qvGraphics::BLEND, N, &State::setDestBlend, &State::setDestBlendAlpha,
                                 &Data::destBlend, &Data::destBlendAlpha>;
        using Op = ColumnField<State, Data, qvGraphics::BLEND_OP, N, &State::setBlendOp, &State::setBlendOpAlpha,
                               &Data::blendOp, &Data::blendOpAlpha>;
    }

    // (name, value), (name, value, {target}) or (name, value, {target, alpha}).
    using BlendStateAlphaCoverageMessage = FieldMessage<BlendStateKind, BlendStateFields::AlphaCoverage>;
    using BlendStateIndependentMessage = FieldMessage<BlendStateKind, BlendStateFields::Independent>;
    using BlendStateEnableMessage = FieldMessage<BlendStateKind, BlendStateFields::Enable>;
    using BlendStateSrcMessage = FieldMessage<BlendStateKind, BlendStateFields::Src>;
    using BlendStateDestMessage = FieldMessage<BlendStateKind, BlendStateFields::Dest>;
    using BlendStateOpMessage = FieldMessage<BlendStateKind, BlendStateFields::Op>;
    using BlendStateMaskMessage = FieldMessage<BlendStateKind, BlendStateFields::Mask>;
}
