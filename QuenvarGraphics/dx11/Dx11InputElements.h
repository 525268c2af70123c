#pragma once

#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/resources/Format.h>
#include <QuenvarGraphics/resources/MeshInputLayout.h>
#include <QuenvarGraphics/dx11/Dx11Api.h>

#include <deque>
#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx11
    {
        // The element descriptions of one input layout: first the mesh attributes, read from input slot n + 1
        // for vertex buffer n, then the per-instance values, read from input slot 0. The semantic names
        // stay alive as long as this object.
        class QV_GRAPHICS_API Dx11InputElements
        {
        public:
            // One element per declaration slot of each attribute, in layout order. With built-in names, the
            // layout's position, normal and texture-coordinate attributes take the semantics the built-in
            // programs read: POSITION, NORMAL and TEXCOORD.
            void addMeshAttributes(const MeshInputLayout& layout, bool builtInNames);
            // rows consecutive elements of one format under indices 0 to rows - 1, each step-rate-1 instance
            // data packed after the previous instance value. The name is not copied.
            void addInstanceValue(const char* semantic, FORMAT format, unsigned int rows);

            const std::vector<D3D11_INPUT_ELEMENT_DESC>& getDescriptions() const { return _descriptions; }

        private:
            std::vector<D3D11_INPUT_ELEMENT_DESC> _descriptions;
            // One per attribute; a deque never moves its elements, so the descriptions' pointers stay valid.
            std::deque<std::string> _meshSemantics;
            unsigned int _instanceOffset = 0;
        };
    }
}
