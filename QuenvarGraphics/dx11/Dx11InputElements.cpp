#include <QuenvarGraphics/dx11/Dx11InputElements.h>

#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/dx11/Dx11SemanticName.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            // The attribute's own name, or the built-in semantic of the role the layout gives it.
            std::string semanticOf(const MeshInputLayout& layout, const qvMemory::StringView& name, bool builtInNames)
            {
                if (builtInNames)
                {
                    if (name == layout.getPositionAttributeName())
                        return "POSITION";
                    if (name == layout.getNormalAttributeName())
                        return "NORMAL";
                    if (name == layout.getTexCoordAttributeName())
                        return "TEXCOORD";
                }
                return std::string(name.getData(), name.getSize());
            }
        }

        void Dx11InputElements::addMeshAttributes(const MeshInputLayout& layout, bool builtInNames)
        {
            _descriptions.reserve(_descriptions.size() + layout.getTotalDeclarationSlots());
            for (unsigned int a = 0; a < layout.getAttributeCount(); ++a)
            {
                const MeshInputLayoutAttribute& attribute = *layout.getAttribute(a);
                const unsigned int slots = attribute._declarationSlots > 1 ? attribute._declarationSlots : 1;
                const unsigned int rowSize = TextureUtils::getFormatByteSize(attribute._format);
                _meshSemantics.push_back(semanticOf(layout, attribute._name, builtInNames));
                // The base is a prefix of the stored text: cutting it there leaves the text in place.
                std::string& semantic = _meshSemantics.back();
                const SemanticName split = splitSemanticName(qvMemory::StringView(semantic.data(), semantic.size()));
                semantic.resize(split.base.getSize());
                const bool perInstance = attribute._granularity == PER_INSTANCE;
                for (unsigned int row = 0; row < slots; ++row)
                {
                    D3D11_INPUT_ELEMENT_DESC element = {};
                    element.SemanticName = semantic.c_str();
                    element.SemanticIndex = split.index + row;
                    element.Format = static_cast<DXGI_FORMAT>(attribute._format);
                    element.InputSlot = attribute._bufferIndex + 1;
                    element.AlignedByteOffset = attribute._offset == MeshInputLayoutAttribute::AUTOMATIC_OFFSET
                                                    ? D3D11_APPEND_ALIGNED_ELEMENT
                                                    : attribute._offset + row * rowSize;
                    element.InputSlotClass = perInstance ? D3D11_INPUT_PER_INSTANCE_DATA : D3D11_INPUT_PER_VERTEX_DATA;
                    element.InstanceDataStepRate = perInstance ? attribute._instanceStepRate : 0;
                    _descriptions.push_back(element);
                }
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
                element.InputSlot = 0;
                element.AlignedByteOffset = _instanceOffset;
                element.InputSlotClass = D3D11_INPUT_PER_INSTANCE_DATA;
                element.InstanceDataStepRate = 1;
                _descriptions.push_back(element);
                _instanceOffset += rowSize;
            }
        }
    }
}
