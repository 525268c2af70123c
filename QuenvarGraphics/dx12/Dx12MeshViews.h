#pragma once

#include <QuenvarGraphics/dx12/Dx12Api.h>

#include <cstdint>

namespace qvGraphics
{
    namespace dx12
    {
        // What BIND_MESH binds of a mesh: its vertex streams (input slots 1 on, slot 0 is the instance buffer)
        // and its index buffer. The back-end's mesh class provides it beside the engine's Mesh.
        class QV_GRAPHICS_API Dx12MeshViews
        {
        public:
            virtual ~Dx12MeshViews() = default;
            virtual const D3D12_VERTEX_BUFFER_VIEW* getVertexBufferViews() const = 0;
            virtual uint32_t getVertexBufferViewCount() const = 0;
            // Null for a mesh drawn without indices.
            virtual const D3D12_INDEX_BUFFER_VIEW* getIndexBufferView() const = 0;
        };
    }
}
