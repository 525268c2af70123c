/*
 * Replays recorded input assembler work when the command list runs. Slot 0 is kept for instance
 * data and mesh buffers start at slot 1, so switching meshes leaves the instance buffer bound.
 * Layout changes are filtered through the layout manager's last bound layout, which must match
 * what the context really has.
 */
#include <QuenvarGraphics/dx11/Dx11InputCommands.h>

#include <QuenvarGraphics/dx11/Dx11Buffer.h>
#include <QuenvarGraphics/dx11/Dx11LayoutManager.h>
#include <QuenvarGraphics/dx11/Dx11Mesh.h>
#include <QuenvarGraphics/dx11/Dx11Renderer.h>
#include <QuenvarGraphics/dx11/Dx11Shader.h>

namespace qvGraphics
{
    namespace dx11
    {
        void Dx11SwitchRenderableCommand::execute()
        {
            const std::vector<ID3D11Buffer*>& buffers = mesh->getApiVertexBuffers();
            if (buffers.empty())
            {
                ID3D11Buffer* none = nullptr;
                const UINT zero = 0;
                context->IASetVertexBuffers(1, 1, &none, &zero, &zero);
                context->IASetIndexBuffer(nullptr, DXGI_FORMAT_R32_UINT, 0);
                return;
            }
            // The count comes from the buffers alone, so strides and offsets must hold at least as
            // many entries.
            context->IASetVertexBuffers(1, static_cast<UINT>(buffers.size()), buffers.data(), mesh->getStrides().data(),
                                        mesh->getOffsets().data());
            context->IASetIndexBuffer(mesh->getGpuIndexBuffer().getApiBuffer(), mesh->getApiIndexFormat(), 0);
            context->IASetPrimitiveTopology(static_cast<D3D11_PRIMITIVE_TOPOLOGY>(mesh->getTopology()));
        }

        void Dx11CheckLayoutCommand::execute()
        {
            Dx11LayoutManager& layouts = Dx11LayoutManager::getInstanceRef();
            // A layout found while recording is used only if the manager's generation is
            // unchanged; otherwise it is looked up again, since the pointer may be stale.
            ID3D11InputLayout* layout = found != nullptr && generation == layouts.getGeneration()
                                            ? found
                                            : layouts.getInputLayout(mesh->getInputLayout(), *static_cast<Dx11Shader*>(shader));
            if (layout == layouts.getLastBoundLayout())
                return;
            currentContext()->IASetInputLayout(layout);
            layouts.setLastBoundLayout(layout);
        }

        void Dx11InstanceBufferCommand::execute()
        {
            // A null buffer unbinds slot 0.
            ID3D11Buffer* apiBuffer = buffer != nullptr ? buffer->getApiBuffer() : nullptr;
            const UINT strides[] = {stride};
            const UINT offsets[] = {offset};
            currentContext()->IASetVertexBuffers(0, 1, &apiBuffer, strides, offsets);
        }

        void Dx11DrawCommand::execute()
        {
            // For indexed draws, an instance count of zero means a plain draw, not an empty one.
            if (!indexed)
                context->DrawInstanced(count, instanceCount, start, startInstance);
            else if (instanceCount == 0)
                context->DrawIndexed(count, start, 0);
            else
                context->DrawIndexedInstanced(count, instanceCount, start, 0, startInstance);
        }
    }
}
