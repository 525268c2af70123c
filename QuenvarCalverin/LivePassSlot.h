#pragma once

namespace qvGraphics
{
    class Shader;
    class ShaderPassMemorySlot;
}

namespace qvCalverin
{
    // The pass slot `slot` of constant buffer `buffer` in the shader's first pass, marked for the next upload;
    // null where the shader, that buffer or that slot is not there (an effect not loaded yet, a program variant
    // that left the constant out), so that a setter writes what is live and keeps the rest for the next load.
    qvGraphics::ShaderPassMemorySlot* livePassSlot(qvGraphics::Shader* shader, unsigned int buffer, unsigned int slot);
}
