#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>

#include <QuenvarMemory/String.h>

#include <vector>

namespace qvGraphics
{
    class BlendState;
    class Buffer;
    class Camera;
    class Compositor;
    class DepthStencilState;
    class Mesh;
    class Node;
    class Program;
    class RasterState;
    class RenderQueue;
    class Sampler;
    class Shader;
    class Texture;

    // The objects a synchronous resource-set load produced, kind by kind in load order, and the default
    // compositor it set. The objects belong to their managers.
    class QV_GRAPHICS_API ResourceSetLoadResult
    {
    public:
        std::vector<Mesh*>& getMeshes() { return _meshes; }
        std::vector<Shader*>& getShaders() { return _shaders; }
        std::vector<Program*>& getPrograms() { return _programs; }
        std::vector<Sampler*>& getSamplers() { return _samplers; }
        std::vector<Texture*>& getTextures() { return _textures; }
        std::vector<Node*>& getScenes() { return _scenes; }
        std::vector<Compositor*>& getCompositors() { return _compositors; }
        std::vector<Buffer*>& getBuffers() { return _buffers; }
        std::vector<BlendState*>& getBlendStates() { return _blendStates; }
        std::vector<DepthStencilState*>& getDepthStencilStates() { return _depthStencilStates; }
        std::vector<RasterState*>& getRasterStates() { return _rasterStates; }
        std::vector<Camera*>& getCameras() { return _cameras; }
        std::vector<RenderQueue*>& getRenderQueues() { return _renderQueues; }
        Compositor* getDefaultCompositor() const { return _defaultCompositor; }
        void setDefaultCompositor(Compositor* compositor) { _defaultCompositor = compositor; }
        // The files the set names that could not be read (as the working folder names them): a set with
        // any did not load whole.
        std::vector<qvMemory::String>& getUnreadFiles() { return _unreadFiles; }
        const std::vector<qvMemory::String>& getUnreadFiles() const { return _unreadFiles; }

        // Empties every list and forgets the default compositor, so that a result can be reused.
        void clear() { *this = ResourceSetLoadResult(); }

    private:
        std::vector<Mesh*> _meshes;
        std::vector<Shader*> _shaders;
        std::vector<Program*> _programs;
        std::vector<Sampler*> _samplers;
        std::vector<Texture*> _textures;
        std::vector<Node*> _scenes;
        std::vector<Compositor*> _compositors;
        std::vector<Buffer*> _buffers;
        std::vector<BlendState*> _blendStates;
        std::vector<DepthStencilState*> _depthStencilStates;
        std::vector<RasterState*> _rasterStates;
        std::vector<Camera*> _cameras;
        std::vector<RenderQueue*> _renderQueues;
        Compositor* _defaultCompositor = nullptr;
        std::vector<qvMemory::String> _unreadFiles;
    };
}
