#pragma once

namespace qvHlslCheck
{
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
