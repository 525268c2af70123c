/*
 * Plays the part of a window or offscreen render context without a GPU: it settles on a size,
 * attaches null textures for colour and depth, and writes its life cycle to the shared journal.
 * prepare() has to run before setBackBufferGammaCorrected(), because it is what picks the back
 * buffer here. present() and resize() leave those textures alone.
 */
#pragma once

#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarWinUi/Controls.h>

#include <testSupport/nullGraphics/NullTexture.h>

namespace qvTestSupport
{
    // Makes its back and depth buffers as plain textures: a window's or its own at the requested size, or the
    // texture it was given.
    class NullRenderContext : public qvGraphics::RenderContext
    {
    public:
        ~NullRenderContext() override { NullGraphicsJournal::instance().record("delete context"); }

        void setBackBufferGammaCorrected(bool value) override { _backBuffer->setGammaCorrected(value); }

        void prepare(const qvGraphics::RenderContextDescriptor& descriptor) override
        {
            _vsync = descriptor._vsync;
            unsigned int width = descriptor._width;
            unsigned int height = descriptor._height;
            if (descriptor._offscreen && descriptor._target != nullptr)
            {
                // The cast is unchecked, so the target must really be a Texture. Its size replaces
                // the descriptor's: a 256x128 target gets a 256x128 depth buffer even when the
                // descriptor says 800x600.
                _backBuffer = static_cast<qvGraphics::Texture*>(descriptor._target);
                width = _backBuffer->getWidth();
                height = _backBuffer->getHeight();
            }
            else
            {
                // An attached window overrides the requested size: a request for 800x600 with a
                // 1024x768 window prepares 1024x768. An offscreen request without a target also
                // takes this branch.
                if (_attachedWin != nullptr)
                {
                    width = static_cast<unsigned int>(_attachedWin->getWidth());
                    height = static_cast<unsigned int>(_attachedWin->getHeight());
                }
                _backBuffer = makeBuffer("QUENVAR_BACK_BUFFER", width, height, qvGraphics::RENDER_TARGET);
            }
            _depthBuffer = makeBuffer("QUENVAR_DEPTH_BUFFER", width, height, qvGraphics::DEPTH_RENDER_TARGET);
            _width = static_cast<int>(width);
            _height = static_cast<int>(height);
            NullGraphicsJournal::instance().record("prepare context " + std::to_string(width) + "x" + std::to_string(height) +
                                                   (descriptor._offscreen ? " offscreen" : " window"));
        }

        void present() override { NullGraphicsJournal::instance().record("present"); }

        // Stores and journals the new size; the textures made by prepare() keep theirs.
        void resize(unsigned int width, unsigned int height) override
        {
            _width = static_cast<int>(width);
            _height = static_cast<int>(height);
            NullGraphicsJournal::instance().record("resize context " + std::to_string(width) + "x" + std::to_string(height));
        }

        bool getVsync() const { return _vsync; }

    private:
        // Fills in the description only. The texture is not loaded here, so its gpuBytes() stay
        // empty until something loads it.
        static NullTexture* makeBuffer(const char* name, unsigned int width, unsigned int height, qvGraphics::TEX_RENDER_FLAG flag)
        {
            NullTexture* texture = new NullTexture();
            texture->setResourceName(name);
            texture->width = width;
            texture->height = height;
            texture->setRenderFlag(flag);
            // As the back-ends' own: the context's buffers are no resources a panel edits.
            texture->setBackBufferTex(true);
            return texture;
        }
    };
}
