#pragma once

namespace qvExport
{
    class Node;
}

namespace qvGraphics
{
    class Shader;
}

namespace qvEditor
{
    // The editor realises texture-size values with its own hook, which the renderer's declarations know
    // only as a named placeholder without a texture; files therefore carry the renderer's plain
    // texture-size slots, and these two turn one form into the other. Every reader and writer of shader
    // declarations in the editor goes through them. Graphics thread.
    namespace TextureSizeHooks
    {
        // Every texture-size slot of the shader's constant buffers becomes a hook on the same texture (the
        // default one when it had none), and so does a placeholder imported under the hook's type name.
        void replaceSlotsWithHooks(qvGraphics::Shader* shader);

        // In the shader's own declaration tree, as its export wrote it, every hook is written as a plain
        // texture-size slot on the hook's texture.
        void writeHooksAsSlots(qvGraphics::Shader* shader, qvExport::Node* declaration);
    }
}
