/*
 * Describes the raster state to the editor's generic resource code, through a plain copy of its
 * settings, a kind struct and one message type per editable setting. An edit is carried by a field
 * message that pairs an engine setter with the matching description member, and fillFromEngine
 * reads the accepted values back from the engine object.
 */
#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/FieldMessage.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvEditor
{
    // The UI thread's copy of one engine raster state, as the engine accepted it.
    struct RasterStateUiData
    {
        // Changed through the kind's RenameMessage rather than a field message.
        qvMemory::String name;
        qvGraphics::FILL_MODE fillMode = qvGraphics::FILL_SOLID;
        // Which triangles count as back faces depends on frontCounterClockwise, so flipping that
        // switch with CULL_BACK set drops the opposite ones.
        qvGraphics::CULL_MODE cullMode = qvGraphics::CULL_BACK;
        // A whole number, unlike the two floats that follow; the panel therefore parses and prints
        // it with the int32 helpers.
        int32_t depthBias = 0;
        float depthBiasClamp = 0.f;
        float slopeScaledDepthBias = 0.f;
        bool frontCounterClockwise = false;
        // The one switch that starts on; the other four start off.
        bool depthClip = true;
        bool scissor = false;
        bool multiSample = false;
        bool antiAliasedLine = false;

        // Graphics thread.
        void fillFromEngine(qvGraphics::RasterState* state);
    };

    // Passed to the generic templates as a type, so its functions are static and it declares no
    // data here.
    struct RasterStateKind : ResourceKindConstants<RESOURCE_KIND_RASTER_STATE>
    {
        using Description = RasterStateUiData;
        using Object = qvGraphics::RasterState;
        using CreateMessage = CreateKindMessage<RasterStateKind>;
        using EraseMessage = EraseKindMessage<RasterStateKind>;
        using RenameMessage = RenameKindMessage<RasterStateKind>;
        using LoadMessage = LoadKindDeclMessage<RasterStateKind>;
        using SaveMessage = SaveKindDeclMessage<RasterStateKind>;

        // Graphics thread.
        static qvGraphics::RasterStateManager* manager();
        // Takes a view, so the path's characters must outlive the call.
        static qvGraphics::ContentLoadResult<qvGraphics::RasterState> loadDeclaration(const qvMemory::StringView& path);
    };

    using RasterStateUiDataTracker = UiDataTracker<RasterStateKind>;
    using RasterStateUiListener = UiListener<RasterStateKind>;
    using CreateRasterStateMessage = RasterStateKind::CreateMessage;
    using EraseRasterStateMessage = RasterStateKind::EraseMessage;
    using RenameRasterStateMessage = RasterStateKind::RenameMessage;
    using LoadRasterStateDeclMessage = RasterStateKind::LoadMessage;
    using SaveRasterStateDeclMessage = RasterStateKind::SaveMessage;

    namespace RasterStateFields
    {
        using S = qvGraphics::RasterState;
        using D = RasterStateUiData;

        // The value type has to equal both the setter's parameter and the member's type, since
        // pointers to members do not convert between value types. RasterStateBiasMessage uses int
        // with the int32_t member depthBias, which compiles because the two are one type on this
        // platform. Settings that share a type, such as the five bools, are not told apart by the
        // compiler, so check that setter and member belong together.
        template <class V, void (S::*Setter)(V), V D::*Member>
        using Field = WholeField<S, D, V, Setter, Member>;
    }

    // (name, value)
    using RasterStateFillMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<qvGraphics::FILL_MODE, &RasterStateFields::S::setFillMode, &RasterStateFields::D::fillMode>>;
    using RasterStateCullMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<qvGraphics::CULL_MODE, &RasterStateFields::S::setCullMode, &RasterStateFields::D::cullMode>>;
    using RasterStateCcwMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<bool, &RasterStateFields::S::setFrontCounterClockwise, &RasterStateFields::D::frontCounterClockwise>>;
    using RasterStateBiasMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<int, &RasterStateFields::S::setDepthBias, &RasterStateFields::D::depthBias>>;
    using RasterStateBiasClampMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<float, &RasterStateFields::S::setDepthBiasClamp, &RasterStateFields::D::depthBiasClamp>>;
    using RasterStateSlopeScaleMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<float, &RasterStateFields::S::setSlopeScaledDepthBias, &RasterStateFields::D::slopeScaledDepthBias>>;
    using RasterStateDepthClipMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<bool, &RasterStateFields::S::setDepthClip, &RasterStateFields::D::depthClip>>;
    using RasterStateScissorMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<bool, &RasterStateFields::S::setScissor, &RasterStateFields::D::scissor>>;
    using RasterStateMsMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<bool, &RasterStateFields::S::setMultiSample, &RasterStateFields::D::multiSample>>;
    using RasterStateAaMessage = FieldMessage<RasterStateKind,
        RasterStateFields::Field<bool, &RasterStateFields::S::setAntiAliasedLine, &RasterStateFields::D::antiAliasedLine>>;
}
