#pragma once

#include <string>

namespace qvGraphics
{
    class Texture;
}

namespace qvHlslCheck
{
    // The texture of that name, made (not loaded) when none has it yet: the materials' texture slots take it as
    // it is, the filters draw into it, and loadedTexture loads it as a source.
    qvGraphics::Texture* namedTexture(const std::string& name);

    // A loaded size × size RGBA texture of that name, a cube map when asked, as the variants' sources: the
    // effects and filters size their targets from their sources and refuse sources not loaded.
    qvGraphics::Texture* loadedTexture(const char* name, unsigned int size, bool cube);

    // Makes, through the engine's own classes on the running (capturing) renderer, every program variant the
    // engine and the editor can ask for: the physically based material over its workflows, textures, channel
    // packs, environment, irradiance and shadow settings; every effect over its settings; the
    // environment-map filters and the spherical map; the editor's own programs and the defaults of its
    // program panel.
    void makePbsVariants();
    void makeEffectVariants();
    void makeEnvironmentPrograms();
    void makeEditorPrograms();
}
