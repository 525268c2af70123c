/*
 * Maps the renderer's pass kind numbers to types and functions, so that code can work with a pass
 * without a switch over its kind. PassKind answers at compile time: given a kind, it yields the
 * pass class, the settings type and the function that makes such a pass. PASS_KIND_ROWS offers the
 * same at run time, as function pointers indexed by the kind number. Code holding a plain number
 * goes through passKindRowOf, tests the result for null, and then calls add to create a pass or
 * fill to copy a pass into the description's settings.
 */
#pragma once

#include <qvEditor/compositors/passes/PassKinds.h>
#include <qvEditor/compositors/passes/PassUiData.h>

#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>

#include <variant>

namespace qvEditor
{
    // Per renderer pass kind: its pass class, the description's settings of it, and how target operations
    // make one (in place of the pass at the index, or appended past the end).
    template <qvGraphics::PASS_TYPE K>
    struct PassKind;

    // Settings is picked by the description's number, not the renderer's, so the alternatives of
    // PassSettings must stand in PASS_UI_TYPE order. Add must return exactly P*, so naming one
    // kind's class with another kind's adder does not compile.
    template <qvGraphics::PASS_TYPE K, class P, P* (qvGraphics::TargetOperations::*Add)(unsigned int)>
    struct PassKindOf
    {
        using Pass = P;
        using Settings = std::variant_alternative_t<size_t(descriptionTypeOf(K)), PassSettings>;
        // Gives the adders one common signature: member functions returning different pass classes
        // could not share a table, while this wrapper returns the base pointer for all of them.
        static qvGraphics::Pass* add(qvGraphics::TargetOperations& operations, unsigned int index)
        {
            return (operations.*Add)(index);
        }
    };

    // PassKind has no general definition, so using it with a kind that lacks a specialisation,
    // PASS_NONE-like values included, stops the build.
    template <>
    struct PassKind<qvGraphics::PASS_CLEAR_TARGETS>
    : PassKindOf<qvGraphics::PASS_CLEAR_TARGETS, qvGraphics::ClearTargetsPass,
                 &qvGraphics::TargetOperations::addClearTargetsPass>
    {
    };
    template <>
    struct PassKind<qvGraphics::PASS_COMPUTE>
    : PassKindOf<qvGraphics::PASS_COMPUTE, qvGraphics::ComputePass, &qvGraphics::TargetOperations::addComputePass>
    {
    };
    template <>
    struct PassKind<qvGraphics::PASS_INSTANCING> : PassKindOf<qvGraphics::PASS_INSTANCING, qvGraphics::InstancingPass,
                                                              &qvGraphics::TargetOperations::addInstancingPass>
    {
    };
    template <>
    struct PassKind<qvGraphics::PASS_MONO_MATERIAL>
    : PassKindOf<qvGraphics::PASS_MONO_MATERIAL, qvGraphics::MonoMaterialPass,
                 &qvGraphics::TargetOperations::addMonoMaterialPass>
    {
    };
    template <>
    struct PassKind<qvGraphics::PASS_POST_PROCESS>
    : PassKindOf<qvGraphics::PASS_POST_PROCESS, qvGraphics::PostProcessPass,
                 &qvGraphics::TargetOperations::addPostProcessPass>
    {
    };
    // Here the two numberings part: the renderer's 6 becomes the description's 7, so Settings is
    // alternative 7 of PassSettings.
    template <>
    struct PassKind<qvGraphics::PASS_RENDER_SCENE>
    : PassKindOf<qvGraphics::PASS_RENDER_SCENE, qvGraphics::RenderScenePass,
                 &qvGraphics::TargetOperations::addRenderScenePass>
    {
    };
    // The other half of the swap: renderer kind 7 takes alternative 6.
    template <>
    struct PassKind<qvGraphics::PASS_RAYTRACING> : PassKindOf<qvGraphics::PASS_RAYTRACING, qvGraphics::RaytracingPass,
                                                              &qvGraphics::TargetOperations::addRaytracingPass>
    {
    };

    // The pass as its kind's class when it is of that kind, else null.
    template <qvGraphics::PASS_TYPE K>
    typename PassKind<K>::Pass* passOfKind(qvGraphics::Pass* pass)
    {
        // The kind number decides, not the class: a pass reporting PASS_MONO_MATERIAL gives null
        // when asked for as PASS_RENDER_SCENE. The static_cast relies on getType() agreeing with
        // the object's real class.
        return pass != nullptr && pass->getType() == K ? static_cast<typename PassKind<K>::Pass*>(pass) : nullptr;
    }

    // Walked by the renderer's kind number; the first entry stands for no kind.
    struct PassKindRow
    {
        // Null in the first entry, so code that indexes the table directly must test it before
        // calling.
        qvGraphics::Pass* (*add)(qvGraphics::TargetOperations& operations, unsigned int index);
        // The pass must already be of this row's kind; nothing checks it on the way.
        void (*fill)(PassSettings& settings, const qvGraphics::Pass& pass);
    };

    template <qvGraphics::PASS_TYPE K>
    void fillSettingsOfKind(PassSettings& settings, const qvGraphics::Pass& pass)
    {
        using Kind = PassKind<K>;
        // emplace destroys the settings held before, whatever their kind, and starts from fresh
        // ones, so references into the old settings are dead after this call.
        settings.emplace<typename Kind::Settings>().fillFrom(static_cast<const typename Kind::Pass&>(pass));
    }

    template <qvGraphics::PASS_TYPE K>
    constexpr PassKindRow passKindRow()
    {
        return {&PassKind<K>::add, &fillSettingsOfKind<K>};
    }

    // The position is the lookup key, so entries must follow PASS_TYPE: render scene at 6,
    // raytracing at 7. Indexing with a PASS_UI_TYPE would swap these two.
    inline constexpr PassKindRow PASS_KIND_ROWS[] = {
        {nullptr, nullptr},
        passKindRow<qvGraphics::PASS_CLEAR_TARGETS>(),
        passKindRow<qvGraphics::PASS_COMPUTE>(),
        passKindRow<qvGraphics::PASS_INSTANCING>(),
        passKindRow<qvGraphics::PASS_MONO_MATERIAL>(),
        passKindRow<qvGraphics::PASS_POST_PROCESS>(),
        passKindRow<qvGraphics::PASS_RENDER_SCENE>(),
        passKindRow<qvGraphics::PASS_RAYTRACING>(),
    };

    // Null outside the seven kinds.
    inline const PassKindRow* passKindRowOf(int32_t passType)
    {
        constexpr int32_t count = int32_t(sizeof(PASS_KIND_ROWS) / sizeof(PASS_KIND_ROWS[0]));
        // With eight entries, 1 to 7 give a row, while 0, 8 and -1 give null. The lower bound also
        // keeps the empty first entry from being handed out.
        return passType > 0 && passType < count ? &PASS_KIND_ROWS[passType] : nullptr;
    }
}
