#pragma once

namespace qvGraphics
{
    class Compositor;
    class Shader;
    class Texture;
}

namespace qvCalverin
{
    // The hidden compositor of that name, made on its first use with one node, one target operations and one
    // post-process pass that does not back-process, set to draw the shader over the whole target.
    qvGraphics::Compositor* prepareFullScreenCompositor(const char* name, qvGraphics::Texture* target,
                                                        qvGraphics::Shader* shader);

    // One frame of the compositor through the main system, on a context over the texture made for that frame.
    void renderFrameInto(qvGraphics::Texture& texture, qvGraphics::Compositor* compositor);
}
