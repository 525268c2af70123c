#pragma once

#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    class TargetOperations;
}

namespace qvEditor
{
    struct TargetOperationsUiData;

    // The graphics side of the target requests that resolve a name. False: the request is dropped, with no
    // notice and no reply.

    // A name already among the colour targets, or that no texture has, adds nothing; "QUENVAR_BACK_BUFFER"
    // puts the back-buffer slot behind the present targets.
    bool addColorTargetNamed(qvGraphics::TargetOperations& operations, const qvMemory::String& name);
    // "QUENVAR_DEPTH_BUFFER" binds the chain's depth buffer; another name must be a texture's (none is made).
    bool setDepthTargetNamed(qvGraphics::TargetOperations& operations, const qvMemory::String& name);
    // A viewport name the manager lacks makes a viewport of that name.
    bool setViewportNamed(qvGraphics::TargetOperations& operations, const qvMemory::String& name);

    // The UI side of adding a colour target.
    void appendColorTargetName(TargetOperationsUiData& operations, const qvMemory::String& name);
}
