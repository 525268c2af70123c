#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvGraphicsWrap
        {
            // "qvGraphics.BoundingBox": boxes made by scripts and theirs, tested against frusta.
            class QV_CALVERIN_API BoundingBoxWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.Camera": the manager's cameras, borrowed; what they see, as new values.
            class QV_CALVERIN_API CameraWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.Frustum": copies of a camera's frustum, owned by the script.
            class QV_CALVERIN_API FrustumWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.Compositor": the nodes of a compositor.
            class QV_CALVERIN_API CompositorWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.CompositorNode": switches a node of the frame on and off.
            class QV_CALVERIN_API CompositorNodeWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.Node": moves, turns and scales scene nodes, through the node's own overridable
            // operations, so that a camera given as a node moves as a camera.
            class QV_CALVERIN_API NodeWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.RenderQueue": the entities a queue owns.
            class QV_CALVERIN_API RenderQueueWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.Viewport": the size the back-end viewport answers.
            class QV_CALVERIN_API ViewportWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.RenderContextManager": the context being drawn.
            class QV_CALVERIN_API RenderContextManagerWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.RenderContext": the texture a context draws into.
            class QV_CALVERIN_API RenderContextWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
