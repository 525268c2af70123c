/*
 * Draws a set of passes into textures or the back buffer through one framebuffer object that is
 * filled again on each render. renderPasses() binds it, attaches the colour and depth targets,
 * selects the draw buffers, matches the sRGB switch, sets a viewport and then runs the passes in
 * order. The order matters, because attachments and draw buffers belong to the bound framebuffer
 * and the sRGB choice depends on the attached textures. The texture manager is told of each
 * attached target along the way.
 */
#include <QuenvarGraphics/gles/GlesTargetOperations.h>

#include <QuenvarGraphics/composition/Pass.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/Viewport.h>
#include <QuenvarGraphics/scene/ViewportManager.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesTexture.h>

#include <algorithm>

namespace qvGraphics::gles
{
    namespace
    {
        // Tells the texture manager which texture is now drawn to. Without a manager nothing is
        // recorded, and attaching goes on as usual.
        void setActiveRenderTarget(Texture* texture)
        {
            if (TextureManager* textures = TextureManager::getInstanceIfExisting())
                textures->setActiveRenderTarget(texture);
        }

        void setActiveDepthTarget(Texture* texture)
        {
            if (TextureManager* textures = TextureManager::getInstanceIfExisting())
                textures->setActiveDepthTarget(texture);
        }

        // Cube faces attach as the 2-D images they are; other layered textures by layer.
        void attachColor(GLenum attachment, const GlesTexture& texture, unsigned int layer, unsigned int mip)
        {
            // The cube test comes before the layer test, since a cube map has more than one layer
            // too. Layer 3 of a cube map attaches as GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3, the
            // negative Y face; layer 3 of an array goes through glFramebufferTextureLayer.
            const GLenum target = texture.getGlTarget();
            const GLint level = static_cast<GLint>(mip);
            if (target == GL_TEXTURE_CUBE_MAP)
                gl().glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + layer,
                                            texture.getGlName(), level);
            else if (texture.getDepthOrArraySize() > 1)
                gl().glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, texture.getGlName(), level,
                                               static_cast<GLint>(layer));
            else
                gl().glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture.getGlName(), level);
        }

        // Of the depth formats, these two are taken to hold stencil bits; _attachDepthTarget()
        // uses the answer to attach the same texture twice or to clear the stencil point.
        bool carriesStencil(const Texture& texture)
        {
            const FORMAT format = texture.getTextureFormat();
            return format == D32_FLOAT_S8X24_UINT || format == D24_UNORM_S8_UINT;
        }

        // GL takes whole pixels here, so the casts cut a fraction off toward zero.
        void setViewport(const Viewport& viewport)
        {
            gl().glViewport(static_cast<GLint>(viewport.getX()), static_cast<GLint>(viewport.getY()),
                            static_cast<GLsizei>(viewport.getWidth()), static_cast<GLsizei>(viewport.getHeight()));
        }

        constexpr GLenum drawBufferAt(unsigned int index) { return GL_COLOR_ATTACHMENT0 + index; }

        // glDrawBuffers wants an array, with entry i naming attachment i. The table is built at
        // compile time, and a render passes as many leading entries as it has colour targets.
        struct DrawBufferTable
        {
            GLenum entries[MAX_DRAW_BUFFERS];
            constexpr DrawBufferTable() : entries()
            {
                for (unsigned int i = 0; i < MAX_DRAW_BUFFERS; ++i)
                    entries[i] = drawBufferAt(i);
            }
        };
        constexpr DrawBufferTable DRAW_BUFFERS;
    }

    GlesTargetOperations::GlesTargetOperations() { gl().glGenFramebuffers(1, &_framebuffer); }

    GlesTargetOperations::~GlesTargetOperations() { gl().glDeleteFramebuffers(1, &_framebuffer); }

    // Attaches target i to colour attachment i, so that it matches entry i of the draw-buffer
    // table. The framebuffer must already be bound. One gamma-corrected texture is enough for a
    // true result, because the sRGB switch holds for the whole framebuffer.
    bool GlesTargetOperations::_attachColorTargets()
    {
        bool gammaCorrected = false;
        // Past the draw-buffer table, attachment points do not exist.
        const unsigned int count = std::min(getColorTargetCount(), MAX_DRAW_BUFFERS);
        for (unsigned int i = 0; i < count; ++i)
        {
            const TargetDescriptor* descriptor = getColorTargetDescriptor(i);
            if (descriptor == nullptr)
                continue;
            if (descriptor->texture == nullptr)
            {
                // The active context's back buffer; its gamma is the context's business.
                auto* backBuffer = static_cast<GlesTexture*>(getColorTarget(i));
                // Without a back-buffer texture the name is 0, which detaches whatever was at this
                // point.
                gl().glFramebufferTexture2D(GL_FRAMEBUFFER, drawBufferAt(i), GL_TEXTURE_2D,
                                            backBuffer != nullptr ? backBuffer->getGlName() : 0, 0);
                setActiveRenderTarget(backBuffer);
                continue;
            }
            auto* texture = static_cast<GlesTexture*>(descriptor->texture);
            setActiveRenderTarget(texture);
            gammaCorrected = gammaCorrected || texture->isGammaCorrected();
            attachColor(drawBufferAt(i), *texture, descriptor->indexInTextureArray, descriptor->mipIndex);
        }
        return gammaCorrected;
    }

    // Attaches level 0 of the depth texture. With the chain's depth buffer chosen but no texture
    // behind it, the name is 0 and both the depth and the stencil points are detached.
    void GlesTargetOperations::_attachDepthTarget()
    {
        // Neither an own depth target nor the chain's: whatever this framebuffer held stays.
        if (!isToChainDepthBuffer() && getDepthTarget() == nullptr)
            return;
        auto* depth = static_cast<GlesTexture*>(getDepthTarget());
        const GLuint name = depth != nullptr ? depth->getGlName() : 0;
        gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, name, 0);
        // A depth-only format detaches the stencil an earlier target left, which would make the framebuffer
        // incomplete.
        const bool stencil = depth != nullptr && carriesStencil(*depth);
        gl().glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, stencil ? name : 0, 0);
        setActiveDepthTarget(depth);
    }

    // Touches the switch only when it differs from what the targets need. A true result therefore
    // means that it held the opposite of gammaCorrected before, which is all renderPasses() needs
    // to put it back.
    bool GlesTargetOperations::_matchSrgbWrites(bool gammaCorrected)
    {
        // Drawing to the back buffer keeps the switch the render context chose.
        if (isToBackBuffer())
            return false;
        GLboolean current = GL_FALSE;
        gl().glGetBooleanv(GL_FRAMEBUFFER_SRGB, &current);
        if ((current != GL_FALSE) == gammaCorrected)
            return false;
        if (gammaCorrected)
            gl().glEnable(GL_FRAMEBUFFER_SRGB);
        else
            gl().glDisable(GL_FRAMEBUFFER_SRGB);
        return true;
    }

    void GlesTargetOperations::renderPasses()
    {
        gl().glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        const bool gammaCorrected = _attachColorTargets();
        _attachDepthTarget();
        // The draw-buffer selection is stored in the bound framebuffer. With no colour targets the
        // count is 0, which turns colour output off for a depth-only render.
        gl().glDrawBuffers(static_cast<GLsizei>(std::min(getColorTargetCount(), MAX_DRAW_BUFFERS)),
                           DRAW_BUFFERS.entries);
        const bool srgbChanged = _matchSrgbWrites(gammaCorrected);

        ViewportManager* viewports = ViewportManager::getInstanceIfExisting();
        // Remembered before the passes run, so that it can be set again after an overloaded
        // viewport.
        m_savedViewport = viewports != nullptr ? viewports->getActiveViewport() : nullptr;
        Viewport* overloaded = getOverloadedViewport();
        if (overloaded != nullptr)
            setViewport(*overloaded);
        else
        {
            if (m_savedViewport != nullptr)
                setViewport(*m_savedViewport);
            // The context's viewport has the back buffer's size: a texture of another size is drawn whole.
            unsigned int width = 0, height = 0;
            // With a 1280 x 720 saved viewport and a 512 x 512 target, this sets 0, 0, 512, 512.
            // When the sizes agree the saved viewport stays, its offset included.
            if (getTargetSize(width, height) && (m_savedViewport == nullptr || m_savedViewport->getWidth() != float(width) ||
                                                 m_savedViewport->getHeight() != float(height)))
                gl().glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
        }

        for (unsigned int i = 0; i < getPassCount(); ++i)
            getPass(i)->render();

        if (overloaded != nullptr && m_savedViewport != nullptr)
            setViewport(*m_savedViewport);
        // Binding 0 returns to the default framebuffer, so later drawing does not land in these
        // targets.
        gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (srgbChanged)
        {
            // Back to what it was before these operations.
            if (gammaCorrected)
                gl().glDisable(GL_FRAMEBUFFER_SRGB);
            else
                gl().glEnable(GL_FRAMEBUFFER_SRGB);
        }
    }
}
