/*
 * Builds the element descriptions from which an input layout is made. Mesh attributes are
 * translated one for one from the portable description, while instance values are laid out here,
 * row after row, with a running offset shared by successive calls. Instance values must therefore
 * be added in the order they have in the instance buffer.
 */
#include <QuenvarGraphics/dx11/Dx11InputElements.h>

#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/dx11/portable/Dx11MeshInputElements.h>

namespace qvGraphics
{
    namespace dx11
    {
        void Dx11InputElements::addMeshAttributes(const MeshInputLayout& layout, bool builtInNames)
        {
            std::vector<MeshInputElement> elements;
            appendMeshInputElements(layout, builtInNames, _meshSemantics, elements);
            _descriptions.reserve(_descriptions.size() + elements.size());
            for (const MeshInputElement& e : elements)
            {
                D3D11_INPUT_ELEMENT_DESC element = {};
                element.SemanticName = e.semantic;
                element.SemanticIndex = e.semanticIndex;
                // The cast relies on the format numbers being equal to DXGI's.
                element.Format = static_cast<DXGI_FORMAT>(e.format);
                element.InputSlot = e.inputSlot;
                // The append marker leaves the offset to Direct3D, which places the element right
                // after the previous one in its slot.
                element.AlignedByteOffset = e.appendOffset ? D3D11_APPEND_ALIGNED_ELEMENT : e.offset;
                element.InputSlotClass = e.perInstance ? D3D11_INPUT_PER_INSTANCE_DATA : D3D11_INPUT_PER_VERTEX_DATA;
                element.InstanceDataStepRate = e.stepRate;
                _descriptions.push_back(element);
            }
        }

        void Dx11InputElements::addInstanceValue(const char* semantic, FORMAT format, unsigned int rows)
        {
            const unsigned int rowSize = TextureUtils::getFormatByteSize(format);
            for (unsigned int row = 0; row < rows; ++row)
            {
                D3D11_INPUT_ELEMENT_DESC element = {};
                element.SemanticName = semantic;
                element.SemanticIndex = row;
                element.Format = static_cast<DXGI_FORMAT>(format);
                // Dx11InstanceBufferCommand binds the instance buffer at this same slot.
                element.InputSlot = 0;
                element.AlignedByteOffset = _instanceOffset;
                element.InputSlotClass = D3D11_INPUT_PER_INSTANCE_DATA;
                element.InstanceDataStepRate = 1;
                _descriptions.push_back(element);
                // Four rows of a 16-byte format starting at 0 get offsets 0, 16, 32 and 48 with
                // semantic indices 0 to 3, and the next value starts at 64.
                _instanceOffset += rowSize;
            }
        }
    }
}
