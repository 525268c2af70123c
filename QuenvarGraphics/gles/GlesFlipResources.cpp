/*
 * Draws a texture onto the default framebuffer, upside down relative to its stored rows, with a
 * small program and fixed states of its own. createFlipResources() fills one shared set of
 * resources, drawFlip() uses it, and releaseFlipResources() empties it. The draw sets up its
 * vertex inputs directly instead of through GlesVaoManager, so it ends by telling the manager to
 * forget what it had bound.
 */
#include <QuenvarGraphics/gles/GlesFlipResources.h>

#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesBlendState.h>
#include <QuenvarGraphics/gles/GlesCommands.h>
#include <QuenvarGraphics/gles/GlesDepthStencilState.h>
#include <QuenvarGraphics/gles/GlesMesh.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlesRasterState.h>
#include <QuenvarGraphics/gles/GlesStateAppliers.h>
#include <QuenvarGraphics/gles/GlesVaoManager.h>

#include <cstdint>

namespace qvGraphics::gles
{
    namespace
    {
        // The program and the three states are created and deleted here. The square belongs to the
        // mesh manager and is only borrowed, so it is set to null on release but not deleted.
        FlipResources s_flip;

        // Both locations must match the layout qualifiers in FLIP_VERTEX.
        constexpr GLuint FLIP_POSITION_LOCATION = 0;
        constexpr GLuint FLIP_TEXCOORD_LOCATION = 1;
        // In bytes from the start of a vertex. The position reads three floats, bytes 0 to 11, so
        // bytes 12 to 15 are skipped.
        constexpr unsigned int FLIP_TEXCOORD_OFFSET = 16;

        // The inputs sit at the locations present feeds.
        const char* const FLIP_VERTEX = "layout(location = 0) in vec4 POSITION;\n"
                                        "layout(location = 1) in vec2 TEXCOORD;\n"
                                        "out vec2 PIX_UVS;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    gl_Position = POSITION;\n"
                                        "    PIX_UVS = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y);\n"
                                        "}\n";
        // The coordinates arrive already mirrored by the vertex stage: a v of 0.25 samples at
        // 0.75.
        const char* const FLIP_PIXEL = "in vec2 PIX_UVS;\n"
                                       "uniform sampler2D inputTex;\n"
                                       "out vec4 OUT_COLOR;\n"
                                       "void main()\n"
                                       "{\n"
                                       "    OUT_COLOR = texture(inputTex, PIX_UVS);\n"
                                       "}\n";

        void pointFlipInput(GLuint location, GLint components, GLsizei stride, unsigned int offset)
        {
            gl().glEnableVertexAttribArray(location);
            // Reads from whatever buffer is bound to GL_ARRAY_BUFFER at this moment, so the vertex
            // buffer must be bound before the call.
            gl().glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, stride,
                                       reinterpret_cast<const void*>(static_cast<uintptr_t>(offset)));
            // Resets a divisor that an instanced draw may have left at this location; otherwise
            // the input would advance per instance and not per vertex.
            gl().glVertexAttribDivisor(location, 0);
        }

        // Takes the pointer by reference so that the caller's own member becomes null. Deleting
        // null does nothing, which lets a release run twice or before any creation.
        template <class T>
        void deleteAndForget(T*& object)
        {
            delete object;
            object = nullptr;
        }
    }

    const FlipResources& getFlipResources() { return s_flip; }

    void createFlipResources()
    {
        // Frees an earlier set first, so that calling this again does not leak it.
        releaseFlipResources();
        // Without a mesh manager the square stays null, and drawFlip() then returns before
        // drawing.
        if (MeshManager* meshes = MeshManager::getInstanceIfExisting())
            s_flip.square = meshes->get(MeshManager::POST_PROCESSING_MESH);

        s_flip.program = new GlesProgram();
        s_flip.program->setResourceName("FLIP_PROG");
        ProgramSourcesHolder sources;
        sources.setVertexMemory(FLIP_VERTEX);
        sources.setPixelMemory(FLIP_PIXEL);
        s_flip.program->setFromMemory(sources);
        s_flip.program->load();

        s_flip.blend = new GlesBlendState();
        s_flip.blend->setBlendEnabled(false, 0);
        s_flip.blend->load();

        s_flip.depthStencil = new GlesDepthStencilState();
        // Set before load(), because load() builds the state key from the current settings.
        s_flip.depthStencil->setDepthEnabled(false);
        s_flip.depthStencil->load();

        s_flip.raster = new GlesRasterState();
        // With culling off, the winding of the square's triangles does not matter.
        s_flip.raster->setCullMode(CULL_NONE);
        s_flip.raster->load();
    }

    void releaseFlipResources()
    {
        s_flip.square = nullptr;
        deleteAndForget(s_flip.program);
        deleteAndForget(s_flip.blend);
        deleteAndForget(s_flip.depthStencil);
        deleteAndForget(s_flip.raster);
    }

    void drawFlip(GLuint texture, int width, int height)
    {
        // Framebuffer 0 is the default one, so the draw goes to the window surface rather than to
        // an offscreen target.
        gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl().glViewport(0, 0, width, height);
        applyBlendState(s_flip.blend);
        applyDepthStencilState(s_flip.depthStencil);
        applyRasterState(s_flip.raster);
        gl().glUseProgram(s_flip.program != nullptr ? s_flip.program->getGlName() : 0);
        gl().glActiveTexture(GL_TEXTURE0);
        gl().glBindTexture(GL_TEXTURE_2D, texture);

        const auto* square = static_cast<const GlesMesh*>(s_flip.square);
        const GlesBuffer* vertices = square != nullptr ? square->getVertexBufferObject(0) : nullptr;
        // By now the framebuffer, viewport, states, program and texture have been changed, and
        // they stay so even when nothing is drawn.
        if (vertices == nullptr || square->getLoadState() == UNLOADED)
            return;
        const auto stride = static_cast<GLsizei>(square->getVertexBufferStride(0));
        gl().glBindBuffer(GL_ARRAY_BUFFER, vertices->getGlName());
        // The indexed draw below passes offset 0 into this buffer, so it has to be bound first.
        gl().glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, square->getIndexBufferObject().getGlName());
        pointFlipInput(FLIP_POSITION_LOCATION, 3, stride, 0);
        pointFlipInput(FLIP_TEXCOORD_LOCATION, 2, stride, FLIP_TEXCOORD_OFFSET);
        gl().glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(square->getIndexCount()),
                                     glIndexTypeOf(square->getIndexFormat()), nullptr, 1);
        // The bindings are no longer those the vertex-array manager made: the next draw makes its own again.
        if (GlesVaoManager* vertexArrays = GlesVaoManager::getInstanceIfExisting())
            vertexArrays->forgetBound();
    }
}
