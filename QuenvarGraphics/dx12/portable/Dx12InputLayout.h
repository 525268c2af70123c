#pragma once

#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/dx12/portable/Dx12InstanceLayout.h>

#include <deque>
#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // The input elements of one graphics pipeline: the mesh attributes, vertex buffer n read from input slot
        // n + 1, then the shader's instance values from input slot 0. The elements point into the semantic names
        // this object owns, so it is neither copied nor moved; it is built where it stays.
        class QV_GRAPHICS_API Dx12InputLayout
        {
        public:
            Dx12InputLayout() = default;
            Dx12InputLayout(const Dx12InputLayout&) = delete;
            Dx12InputLayout& operator=(const Dx12InputLayout&) = delete;

            // Replaces the content. With built-in names the layout's position, normal and texture-coordinate
            // attributes take the semantics the built-in programs read.
            void build(const MeshInputLayout& mesh, const Dx12InstanceLayout& instances, bool builtInNames);

            const std::vector<D3D12_INPUT_ELEMENT_DESC>& getElements() const { return _elements; }
            unsigned int getElementCount() const { return static_cast<unsigned int>(_elements.size()); }
            // What pipeline creation takes; valid as long as this object.
            D3D12_INPUT_LAYOUT_DESC getDescription() const;

        private:
            // A deque never moves its texts, so the elements' pointers stay valid while it grows.
            std::deque<std::string> _semanticNames;
            std::vector<D3D12_INPUT_ELEMENT_DESC> _elements;
        };
    }
}
