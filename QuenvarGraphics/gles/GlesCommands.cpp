/*
 * Carries out the single GL steps of a render-queue run. Buffer, texture, sampler and program
 * commands change GL bindings at once, while the shader, mesh and instance buffer are also
 * recorded in the shared GlesVaoManager. A draw command then has the manager bind what was
 * recorded and draws the recorded mesh. The switch commands must therefore run before the draw
 * they are meant for, and their effect lasts for later draws until replaced.
 */
#include <QuenvarGraphics/gles/GlesCommands.h>

#include <QuenvarGraphics/gles/GlFunctions.h>
#include <QuenvarGraphics/gles/GlesBuffer.h>
#include <QuenvarGraphics/gles/GlesMesh.h>
#include <QuenvarGraphics/gles/GlesProgram.h>
#include <QuenvarGraphics/gles/GlesSampler.h>
#include <QuenvarGraphics/gles/GlesShader.h>
#include <QuenvarGraphics/gles/GlesTexture.h>
#include <QuenvarGraphics/gles/GlesVaoManager.h>

namespace qvGraphics::gles
{
    namespace
    {
        struct TopologyMode
        {
            PRIMITIVE_TOPOLOGY topology;
            GLenum mode;
        };

        // Everything else, patch lists and the undefined topology included, draws triangles.
        constexpr TopologyMode topologyModes[] = {
            {PRIMITIVE_TOPOLOGY_POINTLIST, GL_POINTS},
            {PRIMITIVE_TOPOLOGY_LINELIST, GL_LINES},
            {PRIMITIVE_TOPOLOGY_LINESTRIP, GL_LINE_STRIP},
            {PRIMITIVE_TOPOLOGY_TRIANGLESTRIP, GL_TRIANGLE_STRIP},
            {PRIMITIVE_TOPOLOGY_LINELIST_ADJ, GL_LINES_ADJACENCY},
            {PRIMITIVE_TOPOLOGY_LINESTRIP_ADJ, GL_LINE_STRIP_ADJACENCY},
            {PRIMITIVE_TOPOLOGY_TRIANGLELIST_ADJ, GL_TRIANGLES_ADJACENCY},
            {PRIMITIVE_TOPOLOGY_TRIANGLESTRIP_ADJ, GL_TRIANGLE_STRIP_ADJACENCY},
        };

        // The size is tested first, so a texture with a single slice is 2D even with the cube flag
        // set. Six slices with the flag give a cube map, and four without it a 2D array.
        GLenum textureTargetOf(const Texture& texture)
        {
            if (texture.getDepthOrArraySize() <= 1)
                return GL_TEXTURE_2D;
            if ((texture.getMiscFlags() & RESOURCE_MISC_TEXTURECUBE) != 0)
                return GL_TEXTURE_CUBE_MAP;
            return GL_TEXTURE_2D_ARRAY;
        }
    }

    GLenum glPrimitiveModeOf(PRIMITIVE_TOPOLOGY topology)
    {
        for (const TopologyMode& entry : topologyModes)
            if (entry.topology == topology)
                return entry.mode;
        return GL_TRIANGLES;
    }

    GLenum glIndexTypeOf(INDEX_FORMAT format)
    {
        if (format == UINT8)
            return GL_UNSIGNED_BYTE;
        if (format == UINT16)
            return GL_UNSIGNED_SHORT;
        // Any format other than the two narrow ones is read as 32-bit indices.
        return GL_UNSIGNED_INT;
    }

    void GlesConstantBufferCommand::execute()
    {
        gl().glBindBufferBase(GL_UNIFORM_BUFFER, _bindingIndex, _buffer.getGlName());
    }

    void GlesShaderResourceCommand::execute()
    {
        // Leaves the unit's earlier binding untouched in these cases. The type check is also what
        // makes the cast below valid.
        if (_resource == nullptr || _resource->getResourceTypeName() != TEXTURE)
            return;
        const GlesTexture& texture = *static_cast<const GlesTexture*>(_resource);
        GlFunctions& f = gl();
        // The unit has to be selected first, because glBindTexture acts on the active unit.
        f.glActiveTexture(GL_TEXTURE0 + _unit);
        f.glBindTexture(textureTargetOf(texture), texture.getGlName());
    }

    void GlesSamplerCommand::execute()
    {
        // Sampler 0 unbinds the sampler object, after which the texture's own sampling parameters
        // apply.
        gl().glBindSampler(_unit, _sampler != nullptr ? _sampler->getGlName() : 0);
    }

    void GlesSwitchShaderCommand::execute()
    {
        GlesVaoManager::getInstance()->setCurrentShader(_shader);
        // The shader must not be null, as it is dereferenced here; a shader without a program
        // selects program 0.
        const GlesProgram* program = static_cast<const GlesProgram*>(_shader->getProgram());
        gl().glUseProgram(program != nullptr ? program->getGlName() : 0);
    }

    void GlesSwitchRenderableCommand::execute()
    {
        GlesVaoManager::getInstance()->setCurrentMesh(_mesh);
    }

    void GlesInstanceBufferCommand::execute()
    {
        GlesVaoManager::getInstance()->setCurrentInstanceBuffer(_buffer);
    }

    void GlesDrawCommand::execute()
    {
        GlesVaoManager& vertexArrays = GlesVaoManager::getInstanceRef();
        vertexArrays.bindCurrent();
        const GlesMesh* mesh = static_cast<const GlesMesh*>(vertexArrays.getCurrentMesh());
        // An unloaded mesh has no element buffer bound: an indexed draw would read indices from address 0.
        if (mesh == nullptr || mesh->getLoadState() == UNLOADED)
            return;
        const GLenum mode = glPrimitiveModeOf(mesh->getTopology());
        const GLsizei instances = static_cast<GLsizei>(_instanceCount);
        // The element count of the index buffer picks the kind of draw. For an indexed one,
        // nullptr is a byte offset, meaning the start of the bound element buffer.
        if (mesh->getIndexBufferObject().getElementCount() != 0)
            gl().glDrawElementsInstanced(mode, static_cast<GLsizei>(mesh->getIndexCount()),
                                         glIndexTypeOf(mesh->getIndexFormat()), nullptr, instances);
        else
            gl().glDrawArraysInstanced(mode, 0, static_cast<GLsizei>(mesh->getVertexCount()), instances);
    }
}
