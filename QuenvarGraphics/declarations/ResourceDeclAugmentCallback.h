#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvExport
{
    class Node;
}

namespace qvGraphics
{
    class Camera;
    class Mesh;
    class RenderQueue;
    class Shader;
    class Texture;

    // Lets a host add data of its own to declarations as a resource set is read or written: each hook gets
    // the object and its declaration node. The base hooks do nothing; a host overrides those it needs.
    class QV_GRAPHICS_API ResourceDeclAugmentCallback
    {
    public:
        virtual ~ResourceDeclAugmentCallback();

        virtual void onCamera(Camera*, qvExport::Node*) {}
        virtual void onMesh(Mesh*, qvExport::Node*) {}
        virtual void onRenderQueue(RenderQueue*, qvExport::Node*) {}
        virtual void onShader(Shader*, qvExport::Node*) {}
        virtual void onTexture(Texture*, qvExport::Node*) {}
    };
}
