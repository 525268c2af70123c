#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/gles/GlTypes.h>

#include <memory>
#include <vector>

namespace qvGraphics
{
    class Mesh;
    class ShaderResource;
}
namespace qvGraphics::gles
{
    class GlesBuffer;
    class GlesSampler;
    class GlesShader;

    // One GL step of a render-queue execution. The queue builds every command of a run first, so that the
    // instance data is uploaded before the first draw, then executes them in order.
    class QV_GRAPHICS_API GlesCommand
    {
    public:
        virtual ~GlesCommand() = default;
        virtual void execute() = 0;
    };

    using GlesCommandList = std::vector<std::unique_ptr<GlesCommand>>;

    class QV_GRAPHICS_API GlesConstantBufferCommand : public GlesCommand
    {
    public:
        GlesConstantBufferCommand(unsigned int bindingIndex, const GlesBuffer& buffer)
            : _bindingIndex(bindingIndex), _buffer(buffer)
        {
        }
        void execute() override;

    private:
        unsigned int _bindingIndex;
        const GlesBuffer& _buffer;
    };

    // Binds a texture to its unit; any other kind of shader resource binds nothing.
    class QV_GRAPHICS_API GlesShaderResourceCommand : public GlesCommand
    {
    public:
        GlesShaderResourceCommand(ShaderResource* resource, unsigned int unit) : _resource(resource), _unit(unit) {}
        void execute() override;

    private:
        ShaderResource* _resource;
        unsigned int _unit;
    };

    class QV_GRAPHICS_API GlesSamplerCommand : public GlesCommand
    {
    public:
        GlesSamplerCommand(const GlesSampler* sampler, unsigned int unit) : _sampler(sampler), _unit(unit) {}
        void execute() override;

    private:
        const GlesSampler* _sampler;
        unsigned int _unit;
    };

    class QV_GRAPHICS_API GlesSwitchShaderCommand : public GlesCommand
    {
    public:
        explicit GlesSwitchShaderCommand(GlesShader* shader) : _shader(shader) {}
        void execute() override;

    private:
        GlesShader* _shader;
    };

    class QV_GRAPHICS_API GlesSwitchRenderableCommand : public GlesCommand
    {
    public:
        explicit GlesSwitchRenderableCommand(Mesh* mesh) : _mesh(mesh) {}
        void execute() override;

    private:
        Mesh* _mesh;
    };

    class QV_GRAPHICS_API GlesInstanceBufferCommand : public GlesCommand
    {
    public:
        explicit GlesInstanceBufferCommand(GlesBuffer* buffer) : _buffer(buffer) {}
        void execute() override;

    private:
        GlesBuffer* _buffer;
    };

    // An instanced draw of the current mesh, also for a single instance.
    class QV_GRAPHICS_API GlesDrawCommand : public GlesCommand
    {
    public:
        explicit GlesDrawCommand(unsigned int instanceCount) : _instanceCount(instanceCount) {}
        void execute() override;

    private:
        unsigned int _instanceCount;
    };

    // The GL primitive mode of a topology and the GL type of an index format.
    QV_GRAPHICS_API GLenum glPrimitiveModeOf(PRIMITIVE_TOPOLOGY topology);
    QV_GRAPHICS_API GLenum glIndexTypeOf(INDEX_FORMAT format);
}
