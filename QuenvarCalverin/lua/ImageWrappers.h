#pragma once

#include <QuenvarCalverin/CalverinApi.h>
#include <QuenvarScripts/Environment.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvImagesWrap
        {
            // "qvImages.Image": the size of a decoded image. Images handed to scripts are theirs.
            class QV_CALVERIN_API ImageWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvImages.JpgEncoder": JPEG bytes from an image and back.
            class QV_CALVERIN_API JpgEncoderWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };

            // "qvImages.CompositeEncoder": images from bytes of any built-in kind.
            class QV_CALVERIN_API CompositeEncoderWrapper
            {
            public:
                static void updateEnvironment(qvScripts::Environment* environment);
            };
        }
    }
}
