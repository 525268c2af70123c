#pragma once

#include <qvEditor/compositors/passes/CompositorPassRows.h>
#include <qvEditor/compositors/CompositorStructureMessage.h>
#include <qvEditor/compositors/CompositorTargetActions.h>

namespace qvEditor
{
    // The compositor's structure messages, one row each. Constructor arguments after the compositor name:
    using CompositorAddNodeMessage = CompositorStructureMessage<
        AppendChildRow<COMPOSITOR_LEVEL_COMPOSITOR, &qvGraphics::Compositor::addNode, &CompositorUiData::nodes>>;
    // (node)
    using CompositorEraseNodeMessage = CompositorStructureMessage<EraseEntryRow<NodeList>>;
    using CompositorUpNodeMessage = CompositorStructureMessage<MoveEntryRow<NodeList, -1>>;
    using CompositorDownNodeMessage = CompositorStructureMessage<MoveEntryRow<NodeList, +1>>;
    // (new name, node)
    using CompositorRenameNodeMessage =
        CompositorStructureMessage<SetValueRow<COMPOSITOR_LEVEL_NODE, VALUE_PLACE_FIRST, qvMemory::String,
                                               &qvGraphics::CompositorNode::setName, &CompositorNodeUiData::name>>;
    // (node, active)
    using CompositorActivateNodeMessage =
        CompositorStructureMessage<SetValueRow<COMPOSITOR_LEVEL_NODE, VALUE_PLACE_LAST, bool,
                                               &qvGraphics::CompositorNode::setActive, &CompositorNodeUiData::active>>;
    // (node)
    using CompositorAddOpMessage =
        CompositorStructureMessage<AppendChildRow<COMPOSITOR_LEVEL_NODE, &qvGraphics::CompositorNode::addOperations,
                                                  &CompositorNodeUiData::operations>>;
    // (node, operations)
    using CompositorEraseOpMessage = CompositorStructureMessage<EraseEntryRow<OperationsList>>;
    using CompositorUpOpMessage = CompositorStructureMessage<MoveEntryRow<OperationsList, -1>>;
    using CompositorDownOpMessage = CompositorStructureMessage<MoveEntryRow<OperationsList, +1>>;
    // (name, node, operations)
    using CompositorRenameOpMessage =
        CompositorStructureMessage<SetValueRow<COMPOSITOR_LEVEL_OPERATIONS, VALUE_PLACE_FIRST, qvMemory::String,
                                               &qvGraphics::TargetOperations::setName, &TargetOperationsUiData::name>>;
    using CompositorAddTargetMessage =
        CompositorStructureMessage<SetValueRow<COMPOSITOR_LEVEL_OPERATIONS, VALUE_PLACE_FIRST, qvMemory::String,
                                               &addColorTargetNamed, &appendColorTargetName>>;
    // (node, operations, target); a target moves down by moving the one after it up.
    using CompositorEraseTargetMessage = CompositorStructureMessage<EraseEntryRow<ColorTargetList>>;
    using CompositorUpTargetMessage = CompositorStructureMessage<MoveEntryRow<ColorTargetList, -1>>;
    // (name, node, operations)
    using CompositorSetDepthMessage =
        CompositorStructureMessage<SetValueRow<COMPOSITOR_LEVEL_OPERATIONS, VALUE_PLACE_FIRST, qvMemory::String,
                                               &setDepthTargetNamed, &TargetOperationsUiData::depthTarget>>;
    using CompositorSetViewportMessage =
        CompositorStructureMessage<SetValueRow<COMPOSITOR_LEVEL_OPERATIONS, VALUE_PLACE_FIRST, qvMemory::String,
                                               &setViewportNamed, &TargetOperationsUiData::viewport>>;
    // (node, operations)
    using CompositorAddPassMessage = CompositorStructureMessage<AddPassRow>;
    // (node, operations, pass)
    using CompositorErasePassMessage = CompositorStructureMessage<EraseEntryRow<PassList>>;
    using CompositorUpPassMessage = CompositorStructureMessage<MoveEntryRow<PassList, -1>>;
    using CompositorDownPassMessage = CompositorStructureMessage<MoveEntryRow<PassList, +1>>;
    // (node, operations, pass, PASS_TYPE)
    using CompositorPassTypeMessage = CompositorStructureMessage<PassTypeRow>;
}
