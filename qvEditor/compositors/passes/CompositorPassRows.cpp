/*
 * Carries out two edits, adding a pass and changing a pass's kind, each in two halves.
 * applyToEngine changes the engine's objects and returns a fresh description of the resulting
 * pass; applyToUi then places that description in the UI's records. An empty optional means there
 * is no description to hand on.
 */
#include <qvEditor/compositors/passes/CompositorPassRows.h>

#include <qvEditor/compositors/passes/PassKindTable.h>

namespace qvEditor
{
    namespace
    {
        std::unique_ptr<PassUiData> describePass(const qvGraphics::Pass& pass)
        {
            auto description = std::make_unique<PassUiData>();
            description->fillFromEngine(pass);
            return description;
        }
    }

    std::optional<CarriedPass> AddPassRow::applyToEngine(const ResolvedCompositor<EngineCompositorSide>& found,
                                                         const CompositorAddress&, const CarriedPass&)
    {
        qvGraphics::Pass* pass = found.operations->addClearTargetsPass(qvGraphics::TargetOperations::APPEND);
        if (pass == nullptr)
            return std::nullopt;
        return CarriedPass{describePass(*pass)};
    }

    void AddPassRow::applyToUi(const ResolvedCompositor<UiCompositorSide>& found, const CompositorAddress&,
                               CarriedPass& carried)
    {
        // Moving hands the record over to the list and leaves the carried pointer null.
        if (carried.description != nullptr)
            found.operations->passes.push_back(std::move(carried.description));
    }

    std::optional<PassTypeChange> PassTypeRow::applyToEngine(const ResolvedCompositor<EngineCompositorSide>& found,
                                                             const CompositorAddress& address,
                                                             const PassTypeChange& request)
    {
        // Looked up before the engine is touched, so an unknown type leaves the old pass in place.
        const PassKindRow* kind = passKindRowOf(request.type);
        if (kind == nullptr)
            return std::nullopt;
        // The old pass is destroyed here: `found.pass` is not used again.
        qvGraphics::Pass* pass = kind->add(*found.operations, address.item);
        if (pass == nullptr)
            return std::nullopt;
        PassTypeChange reply(request.type);
        reply.description = describePass(*pass);
        return reply;
    }

    void PassTypeRow::applyToUi(const ResolvedCompositor<UiCompositorSide>& found, const CompositorAddress&,
                                PassTypeChange& change)
    {
        if (change.description == nullptr)
            return;
        // The old name must be copied into the description first, because the assignment after it
        // overwrites the whole stored record, name included. Assigning through the pointer keeps
        // the record's address.
        change.description->name = found.pass->name;
        *found.pass = *change.description;
    }
}
