#pragma once

#include <qvEditor/compositors/CompositorStructureMessage.h>
#include <qvEditor/compositors/passes/PassUiData.h>

#include <memory>

namespace qvEditor
{
    // A pass description made on the graphics thread for the reply: the message owns it until the UI side
    // places it, and frees it when it cannot (the addressed records are gone).
    struct CarriedPass
    {
        std::unique_ptr<PassUiData> description;
    };

    // The renderer's PASS_TYPE asked for, and the description of the pass made for it.
    struct PassTypeChange
    {
        PassTypeChange() = default;
        explicit PassTypeChange(int32_t passType) : type(passType) {}

        int32_t type = 0;
        std::unique_ptr<PassUiData> description;
    };

    // A new pass is always a clear-targets pass with the renderer's defaults, appended; its kind is changed
    // afterwards.
    struct AddPassRow : StructureRowShape<COMPOSITOR_LEVEL_OPERATIONS, 2, VALUE_PLACE_NONE, CarriedPass>
    {

        static std::optional<CarriedPass> applyToEngine(const ResolvedCompositor<EngineCompositorSide>& found,
                                                        const CompositorAddress& address, const CarriedPass& request);
        static void applyToUi(const ResolvedCompositor<UiCompositorSide>& found, const CompositorAddress& address,
                              CarriedPass& carried);
    };

    // Replaces the pass at the position by a new one of the kind, with the kind's defaults; the stored
    // record takes the new kind in place, keeping its address and its name. A kind outside the seven is
    // dropped.
    struct PassTypeRow : StructureRowShape<COMPOSITOR_LEVEL_PASS, 3, VALUE_PLACE_LAST, PassTypeChange>
    {

        static std::optional<PassTypeChange> applyToEngine(const ResolvedCompositor<EngineCompositorSide>& found,
                                                           const CompositorAddress& address,
                                                           const PassTypeChange& request);
        static void applyToUi(const ResolvedCompositor<UiCompositorSide>& found, const CompositorAddress& address,
                              PassTypeChange& change);
    };
}
