#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvGraphicsWrap
        {
            // "qvGraphics.GltfEncoder": whether bytes are a model file of that kind.
            class QV_CALVERIN_API GltfEncoderWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.Mesh": the manager's meshes, borrowed; their counts, visibility and load state.
            class QV_CALVERIN_API MeshWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.Texture": the manager's textures, borrowed; loading and reading back.
            class QV_CALVERIN_API TextureWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.TextureSaver": textures written as Radiance HDR files.
            class QV_CALVERIN_API TextureSaverWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvGraphics.TextureUtils": tools over textures. The function is exported: code that rebinds
            // the script name calls it for the engine side of its work.
            class QV_CALVERIN_API TextureUtilsWrapper
            {
            public:
                // (source texture, destination texture): the irradiance of the source into the destination.
                static qvScripts::FunctionParameter computeIrradianceSH(const qvScripts::FunctionParameters& args);
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
