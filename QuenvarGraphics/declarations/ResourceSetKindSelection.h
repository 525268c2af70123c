/*
 * Keeps one independent flag per kind of a resource set, as the common base of the load query and
 * the save query. Each flag starts true, so a caller switches off what it wants left out. The
 * loader reads the flags while building its step table and the saver while gathering objects, so
 * they must be set before the query is passed on.
 */
#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

namespace qvGraphics
{
    // Which kinds of a resource set an operation reads or writes; every kind by default.
    class QV_GRAPHICS_API ResourceSetKindSelection
    {
    public:
        // When this is off, a save writes no scene even if the save query names a node.
        bool getScene() const { return _scene; }
        void setScene(bool value) { _scene = value; }
        bool getMeshes() const { return _meshes; }
        void setMeshes(bool value) { _meshes = value; }
        bool getShaders() const { return _shaders; }
        void setShaders(bool value) { _shaders = value; }
        // Separate from the shader flag: switching off shaders still leaves their programs
        // selected.
        bool getShaderPrograms() const { return _shaderPrograms; }
        void setShaderPrograms(bool value) { _shaderPrograms = value; }
        bool getCompositors() const { return _compositors; }
        void setCompositors(bool value) { _compositors = value; }
        // Unlike the other flags this one selects no list of files. It decides whether the
        // compositor name under "rendering" is applied on loading or written on saving, whatever
        // the compositors flag says.
        bool getDefaultCompositor() const { return _defaultCompositor; }
        void setDefaultCompositor(bool value) { _defaultCompositor = value; }
        bool getRenderQueues() const { return _renderQueues; }
        void setRenderQueues(bool value) { _renderQueues = value; }
        bool getSamplers() const { return _samplers; }
        void setSamplers(bool value) { _samplers = value; }
        bool getTextures() const { return _textures; }
        void setTextures(bool value) { _textures = value; }
        bool getBuffers() const { return _buffers; }
        void setBuffers(bool value) { _buffers = value; }
        bool getBlendState() const { return _blendState; }
        void setBlendState(bool value) { _blendState = value; }
        bool getDepthStencilState() const { return _depthStencilState; }
        void setDepthStencilState(bool value) { _depthStencilState = value; }
        bool getRasterState() const { return _rasterState; }
        void setRasterState(bool value) { _rasterState = value; }
        bool getCameras() const { return _cameras; }
        void setCameras(bool value) { _cameras = value; }

    private:
        bool _scene = true;
        bool _meshes = true;
        bool _shaders = true;
        bool _shaderPrograms = true;
        bool _compositors = true;
        bool _defaultCompositor = true;
        bool _renderQueues = true;
        bool _samplers = true;
        bool _textures = true;
        bool _buffers = true;
        bool _blendState = true;
        bool _depthStencilState = true;
        bool _rasterState = true;
        bool _cameras = true;
    };
}
