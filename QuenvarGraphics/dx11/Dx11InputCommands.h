#pragma once

#include <QuenvarGraphics/dx11/Dx11Api.h>
#include <QuenvarGraphics/dx11/Dx11BaseCommand.h>

#include <cstdint>

namespace qvGraphics
{
    class Mesh;
    class Shader;

    namespace dx11
    {
        class Dx11Buffer;
        class Dx11Mesh;

        // Binds the mesh's vertex buffers from input slot 1 on, its index buffer and its topology. A mesh with
        // no vertex buffer on the device unbinds slot 1 and the indices and leaves the topology as it is.
        class QV_GRAPHICS_API Dx11SwitchRenderableCommand : public Dx11BaseCommand
        {
        public:
            Dx11SwitchRenderableCommand(Dx11Mesh* mesh, ID3D11DeviceContext* context) : mesh(mesh), context(context) {}
            void execute() override;

            Dx11Mesh* mesh;
            ID3D11DeviceContext* context;
        };

        // Sets the input layout of the mesh's attributes and the shader's instance data, unless it is the one
        // set last.
        class QV_GRAPHICS_API Dx11CheckLayoutCommand : public Dx11BaseCommand
        {
        public:
            Dx11CheckLayoutCommand(Shader* shader, Mesh* mesh) : shader(shader), mesh(mesh) {}
            // With the layout the manager had cached for them at that generation: while the manager is still there,
            // the command sets it without reading the mesh, the shader or the cache. The list must run before the
            // mesh's input layout or the shader's program changes.
            Dx11CheckLayoutCommand(Shader* shader, Mesh* mesh, ID3D11InputLayout* found, uint64_t generation)
            : shader(shader), mesh(mesh), found(found), generation(generation)
            {
            }
            void execute() override;

            Shader* shader;
            Mesh* mesh;
            // Null: looked up when the command runs.
            ID3D11InputLayout* found = nullptr;
            uint64_t generation = 0;
        };

        // Binds a shader's instance buffer at input slot 0.
        class QV_GRAPHICS_API Dx11InstanceBufferCommand : public Dx11BaseCommand
        {
        public:
            Dx11InstanceBufferCommand(Dx11Buffer* buffer, unsigned int stride, unsigned int offset)
            : buffer(buffer), stride(stride), offset(offset)
            {
            }
            void execute() override;

            Dx11Buffer* buffer;
            unsigned int stride;
            unsigned int offset;
        };

        // Indexed without instances: DrawIndexed; indexed otherwise: DrawIndexedInstanced; else DrawInstanced.
        class QV_GRAPHICS_API Dx11DrawCommand : public Dx11BaseCommand
        {
        public:
            Dx11DrawCommand(ID3D11DeviceContext* context, unsigned int start, unsigned int count, unsigned int instanceCount,
                            unsigned int startInstance, bool indexed)
            : context(context), start(start), count(count), instanceCount(instanceCount), startInstance(startInstance), indexed(indexed)
            {
            }
            void execute() override;

            ID3D11DeviceContext* context;
            // First index or vertex, and how many.
            unsigned int start;
            unsigned int count;
            unsigned int instanceCount;
            unsigned int startInstance;
            bool indexed;
        };
    }
}
