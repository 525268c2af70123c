#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarImages/Image.h>

#include <string>

namespace qvGraphics
{
    class RenderContext;
}

namespace qvRender
{
    // The back-end named on a command line or in a test: "d3d11", "d3d12" or "gles". False for any other text.
    bool apiFromName(const std::string& name, qvGraphics::RENDERING_API& api);

    // Starts the renderer's main system on the back-end asked for by name, as a configuration declaring
    // "wantedApi" would. False when the name is not a back-end or the start failed (the system logs why).
    bool startGraphics(const std::string& apiName);

    // Loads the project the resource-set file stands for (its materials file, the set, its scripts file),
    // its folder taken as the working folder so that the set's own relative paths hold, and makes the set's
    // default compositor the one that draws. False, with a message on the system's log, when the set names
    // no default compositor.
    bool loadProject(const std::string& setFile);

    // Draws one frame of the active compositor into the context and reads its back buffer, before it is
    // presented, since a window's swap chain keeps nothing of a presented frame.
    qvImages::Image renderFrame(qvGraphics::RenderContext* context);

    // Writes the image with the system's own encoders, chosen by the path's extension (".bmp", ".jpg" or
    // ".jpeg", any case). False, logged, for another extension, a failed encoding or a failed write.
    bool saveImage(const qvImages::Image& image, const std::string& path);
}
