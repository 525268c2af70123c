#pragma once

#include <QuenvarGraphics/gles/GlesTexture.h>

#include <testSupport/GraphicsLogCapture.h>

#include <gtest/gtest.h>

#include <string>

// Loads a render target of the sides given (a cube map when asked) that the GL must refuse: no GL texture,
// nothing loaded, and the refusal's line giving the sides and the limit.
inline void expectTargetRefused(unsigned int width, unsigned int height, bool cube, unsigned int limit,
                                const qvTestSupport::GraphicsLogCapture& log)
{
    qvGraphics::gles::GlesTexture texture;
    texture.setResourceName("target");
    texture.setRenderFlag(qvGraphics::RENDER_TARGET);
    texture.setWidth(width);
    texture.setHeight(height);
    if (cube)
        texture.prepareAsCubemap();
    const std::string line = "Texture size " + std::to_string(width) + "x" + std::to_string(height) + (cube ? "x6" : "x1") +
                             " is not one this OpenGL makes (sides 1 to " + std::to_string(limit) +
                             "). Preventing texture creation. [target]";
    EXPECT_FALSE(texture.load()) << line;
    EXPECT_EQ(texture.getGlName(), 0u);
    EXPECT_EQ(texture.getLoadState(), qvGraphics::UNLOADED);
    EXPECT_EQ(log.lastMessage(), line);
}
