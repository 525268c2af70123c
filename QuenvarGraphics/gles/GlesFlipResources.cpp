#include <QuenvarGraphics/gles/GlesFlipResources.h>

#include <QuenvarGraphics/MeshManager.h>
#include <QuenvarGraphics/ProgramSourcesHolder.h>
#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesBlendState.h>
#include <QuenvarGraphics/gles/GlesDepthStencilState.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlesRasterState.h>

namespace qvGraphics::gles
{
    namespace
    {
        FlipResources s_flip;

        // The inputs sit at the locations present feeds: position at 0, texture coordinate at 1.
        const char* const FLIP_VERTEX = "layout(location = 0) in vec4 POSITION;\n"
                                        "layout(location = 1) in vec2 TEXCOORD;\n"
                                        "out vec2 PIX_UVS;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    gl_Position = POSITION;\n"
                                        "    PIX_UVS = vec2(TEXCOORD.x, 1.0 - TEXCOORD.y);\n"
                                        "}\n";
        const char* const FLIP_PIXEL = "in vec2 PIX_UVS;\n"
                                       "uniform sampler2D inputTex;\n"
                                       "out vec4 OUT_COLOR;\n"
                                       "void main()\n"
                                       "{\n"
                                       "    OUT_COLOR = texture(inputTex, PIX_UVS);\n"
                                       "}\n";

        template <class T>
        void deleteAndForget(T*& object)
        {
            delete object;
            object = nullptr;
        }

        // The flip states cover a full-screen copy only: no blending, no depth test, no culling.
        void applyFlipStates()
        {
            if (s_flip.blend == nullptr || !s_flip.blend->getBlendEnabled(0))
                gl().glDisable(GL_BLEND);
            gl().glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            if (s_flip.depthStencil == nullptr || !s_flip.depthStencil->getDepthEnabled())
                gl().glDisable(GL_DEPTH_TEST);
            if (s_flip.raster == nullptr || s_flip.raster->getCullMode() == CULL_NONE)
                gl().glDisable(GL_CULL_FACE);
        }
    }

    const FlipResources& getFlipResources() { return s_flip; }

    void createFlipResources()
    {
        releaseFlipResources();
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
        s_flip.depthStencil->setDepthEnabled(false);
        s_flip.depthStencil->load();

        s_flip.raster = new GlesRasterState();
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
        gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
        gl().glViewport(0, 0, width, height);
        applyFlipStates();
        gl().glUseProgram(s_flip.program != nullptr ? s_flip.program->getGlName() : 0);
        gl().glActiveTexture(GL_TEXTURE0);
        gl().glBindTexture(GL_TEXTURE_2D, texture);

        // ---- Joins the OpenGL mesh class at integration ----
        // The square's vertex and index buffer objects are the OpenGL mesh's; this build makes no OpenGL
        // mesh, so the mesh manager holds no square and nothing is drawn. With it: bind vertex buffer 0 and
        // the index buffer, attribute 0 as 3 floats at offset 0 and 1 as 2 floats at offset 16 (the square's
        // stride, divisor 0), then glDrawElementsInstanced(GL_TRIANGLES, index count, GL_UNSIGNED_INT, 0, 1).
        // ---- end ----
    }
}
