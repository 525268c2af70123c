/*
 * Describes the depth-stencil state to the editor's generic resource code: a plain copy of its
 * settings, a kind struct naming the types and engine entry points, and one message type per
 * editable setting. Each field message ties an engine setter to the description member that holds
 * the same setting, while fillFromEngine goes the other way and reads the engine object back into
 * the description. A new setting therefore needs a member, a line in fillFromEngine and a message
 * alias; leaving out the second would keep the initial value on show.
 */
#pragma once

#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/FieldMessage.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarMemory/String.h>

#include <cstdint>

namespace qvEditor
{
    // The UI thread's copy of one engine depth-stencil state, as the engine accepted it.
    struct DepthStencilStateUiData
    {
        // Has no field message among those below, because a rename goes through the kind's own
        // RenameMessage.
        qvMemory::String name;
        // The initial values from here on last only until fillFromEngine runs, which replaces them
        // all.
        qvGraphics::DEPTH_WRITE_MASK depthWriteMask = qvGraphics::DEPTH_WRITE_MASK_ALL;
        qvGraphics::COMPARISON_FUNC depthFunction = qvGraphics::COMPARISON_ALWAYS;
        // One bit per stencil bit: 255 lets a write change all eight, while 15 would leave the
        // upper four bits of the stored value as they were.
        uint8_t stencilWriteMask = 255;
        // Masks both the reference and the stored value before they are compared. With 15, the
        // values 0x21 and 0x31 both become 1 and compare as equal.
        uint8_t stencilReadMask = 255;
        // The three operations of a face cover separate outcomes: the stencil test failing, the
        // stencil test passing while depth fails, and both passing. The face's comparison function
        // decides between the first and the other two.
        qvGraphics::STENCIL_OP stencilFrontFail = qvGraphics::STENCIL_OP_REPLACE;
        qvGraphics::STENCIL_OP stencilFrontDepthFail = qvGraphics::STENCIL_OP_REPLACE;
        qvGraphics::STENCIL_OP stencilFrontPass = qvGraphics::STENCIL_OP_REPLACE;
        qvGraphics::COMPARISON_FUNC stencilFrontFunction = qvGraphics::COMPARISON_ALWAYS;
        // Back faces have their own four settings and their own setters, so a message for a
        // front-face setting leaves these alone.
        qvGraphics::STENCIL_OP stencilBackFail = qvGraphics::STENCIL_OP_REPLACE;
        qvGraphics::STENCIL_OP stencilBackDepthFail = qvGraphics::STENCIL_OP_REPLACE;
        qvGraphics::STENCIL_OP stencilBackPass = qvGraphics::STENCIL_OP_REPLACE;
        qvGraphics::COMPARISON_FUNC stencilBackFunction = qvGraphics::COMPARISON_ALWAYS;
        // The masks, operations and functions are copied whether or not these switches are on, so
        // the settings of a disabled test stay visible in the description.
        bool depthEnable = false;
        bool stencilEnable = false;

        // Graphics thread.
        void fillFromEngine(qvGraphics::DepthStencilState* state);
    };

    // Used as a template argument, with static functions and type aliases and no data of its own
    // here. The message aliases name templates over this struct while it is still incomplete; that
    // works because naming a specialization in an alias does not instantiate it.
    struct DepthStencilStateKind : ResourceKindConstants<RESOURCE_KIND_DEPTH_STENCIL_STATE>
    {
        using Description = DepthStencilStateUiData;
        using Object = qvGraphics::DepthStencilState;
        using CreateMessage = CreateKindMessage<DepthStencilStateKind>;
        using EraseMessage = EraseKindMessage<DepthStencilStateKind>;
        using RenameMessage = RenameKindMessage<DepthStencilStateKind>;
        using LoadMessage = LoadKindDeclMessage<DepthStencilStateKind>;
        using SaveMessage = SaveKindDeclMessage<DepthStencilStateKind>;

        // Graphics thread.
        static qvGraphics::DepthStencilStateManager* manager();
        // The path is a view that owns no characters, so the caller's text must stay alive for the
        // whole call.
        static qvGraphics::ContentLoadResult<qvGraphics::DepthStencilState> loadDeclaration(
            const qvMemory::StringView& path);
    };

    using DepthStencilStateUiDataTracker = UiDataTracker<DepthStencilStateKind>;
    using DepthStencilStateUiListener = UiListener<DepthStencilStateKind>;
    using CreateDepthStencilStateMessage = DepthStencilStateKind::CreateMessage;
    using EraseDepthStencilStateMessage = DepthStencilStateKind::EraseMessage;
    using RenameDepthStencilStateMessage = DepthStencilStateKind::RenameMessage;
    using LoadDepthStencilStateDeclMessage = DepthStencilStateKind::LoadMessage;
    using SaveDepthStencilStateDeclMessage = DepthStencilStateKind::SaveMessage;

    namespace DepthStencilStateFields
    {
        using S = qvGraphics::DepthStencilState;
        using D = DepthStencilStateUiData;
        using Op = qvGraphics::STENCIL_OP;
        using Func = qvGraphics::COMPARISON_FUNC;

        // Fixes the engine and description types, so that each alias below gives just the value
        // type, the setter and the member. V must match the setter's parameter and the member
        // exactly: the masks can use unsigned char because uint8_t is that same type. The compiler
        // cannot catch a swap between settings of one type, such as a front-face setter paired
        // with a back-face STENCIL_OP member.
        template <class V, void (S::*Setter)(V), V D::*Member>
        using Field = WholeField<S, D, V, Setter, Member>;
    }

    // (name, value)
    using DepthStencilStateDepthEnableMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<bool, &DepthStencilStateFields::S::setDepthEnabled, &DepthStencilStateFields::D::depthEnable>>;
    using DepthStencilStateDepthWriteMaskMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<qvGraphics::DEPTH_WRITE_MASK, &DepthStencilStateFields::S::setDepthWriteMask, &DepthStencilStateFields::D::depthWriteMask>>;
    using DepthStencilStateDepthFunctionMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Func, &DepthStencilStateFields::S::setDepthFunc, &DepthStencilStateFields::D::depthFunction>>;
    using DepthStencilStateStencilEnableMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<bool, &DepthStencilStateFields::S::setStencilEnabled, &DepthStencilStateFields::D::stencilEnable>>;
    using DepthStencilStateStencilReadMaskMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<unsigned char, &DepthStencilStateFields::S::setStencilReadMask, &DepthStencilStateFields::D::stencilReadMask>>;
    using DepthStencilStateStencilWriteMaskMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<unsigned char, &DepthStencilStateFields::S::setStencilWriteMask, &DepthStencilStateFields::D::stencilWriteMask>>;
    using DepthStencilStateStencilFrontFailMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Op, &DepthStencilStateFields::S::setFrontFaceFailOp, &DepthStencilStateFields::D::stencilFrontFail>>;
    using DepthStencilStateStencilFrontDepthFailMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Op, &DepthStencilStateFields::S::setFrontFaceDepthFailOp, &DepthStencilStateFields::D::stencilFrontDepthFail>>;
    using DepthStencilStateStencilFrontPassMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Op, &DepthStencilStateFields::S::setFrontFacePassOp, &DepthStencilStateFields::D::stencilFrontPass>>;
    using DepthStencilStateStencilFrontFunctionMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Func, &DepthStencilStateFields::S::setFrontFaceFunc, &DepthStencilStateFields::D::stencilFrontFunction>>;
    using DepthStencilStateStencilBackFailMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Op, &DepthStencilStateFields::S::setBackFaceFailOp, &DepthStencilStateFields::D::stencilBackFail>>;
    using DepthStencilStateStencilBackDepthFailMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Op, &DepthStencilStateFields::S::setBackFaceDepthFailOp, &DepthStencilStateFields::D::stencilBackDepthFail>>;
    using DepthStencilStateStencilBackPassMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Op, &DepthStencilStateFields::S::setBackFacePassOp, &DepthStencilStateFields::D::stencilBackPass>>;
    using DepthStencilStateStencilBackFunctionMessage = FieldMessage<DepthStencilStateKind,
        DepthStencilStateFields::Field<DepthStencilStateFields::Func, &DepthStencilStateFields::S::setBackFaceFunc, &DepthStencilStateFields::D::stencilBackFunction>>;
}
