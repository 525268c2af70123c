/*
 * Copies an engine compositor into the UI's tree of records, one level per method: compositor,
 * nodes, target operations, passes. appendFilledRecords joins the levels: it makes a record for
 * each child and calls that record's own fillFromEngine, which goes one level down. The top level
 * empties its list first, while the lower ones append, so they count on being called on records
 * just made.
 */
#include <qvEditor/compositors/CompositorUiData.h>

#include <qvEditor/compositors/ReferenceName.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/composition/TargetOperations.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/scene/Viewport.h>

namespace qvEditor
{
    namespace
    {
        // Appends a filled record per child, from position 0 until the owner answers null.
        template <class Record, class Owner, class Child>
        void appendFilledRecords(std::vector<std::unique_ptr<Record>>& records, const Owner& owner,
                                 Child* (Owner::*childAt)(unsigned int) const)
        {
            // The null answer is the only end test. With two children, positions 0 and 1 give
            // records and position 2 ends the loop.
            for (unsigned int position = 0; Child* child = (owner.*childAt)(position); ++position)
            {
                records.push_back(std::make_unique<Record>());
                records.back()->fillFromEngine(*child);
            }
        }
    }

    void CompositorUiData::fillFromEngine(const qvGraphics::Compositor& compositor)
    {
        name = compositor.getResourceName();
        // Destroys the old node records with everything below them, so pointers into the former
        // tree must not be used after this call.
        nodes.clear();
        appendFilledRecords(nodes, compositor, &qvGraphics::Compositor::getNode);
    }

    void CompositorNodeUiData::fillFromEngine(const qvGraphics::CompositorNode& node)
    {
        name = node.getName();
        active = node.getActive();
        appendFilledRecords(operations, node, &qvGraphics::CompositorNode::getOperations);
    }

    void TargetOperationsUiData::fillFromEngine(const qvGraphics::TargetOperations& targetOperations)
    {
        name = targetOperations.getName();
        qvGraphics::Texture* depth = targetOperations.getDepthTarget();
        depthTarget = depth != nullptr ? qvMemory::String(depth->getResourceName()) : qvMemory::String("NULL");
        qvGraphics::Viewport* overloaded = targetOperations.getOverloadedViewport();
        viewport = overloaded != nullptr ? qvMemory::String(overloaded->getName()) : qvMemory::String("DEFAULT");
        // Stops at the first null answer, so a name's index in the list equals its colour target
        // position.
        for (unsigned int position = 0; qvGraphics::Texture* target = targetOperations.getColorTarget(position);
             ++position)
            colorTargets.push_back(target->getResourceName());
        appendFilledRecords(passes, targetOperations, &qvGraphics::TargetOperations::getPass);
    }
}
