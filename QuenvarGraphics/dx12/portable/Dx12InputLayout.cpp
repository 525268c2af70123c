/*
 * Turns a mesh's attributes and a shader's instance slots into the element array that D3D12
 * pipeline creation takes. build appends the mesh elements first, then walks the instance entries
 * with a running byte offset through input slot 0; getDescription only points at the result. The
 * elements hold raw pointers to semantic names, so another build invalidates descriptions handed
 * out earlier.
 */
#include <QuenvarGraphics/dx12/portable/Dx12InputLayout.h>

#include <QuenvarGraphics/dx11/portable/Dx11MeshInputElements.h>

namespace qvGraphics
{
    namespace dx12
    {
        namespace
        {
            constexpr unsigned int rowBytes = 16;

            D3D12_INPUT_ELEMENT_DESC instanceRow(const char* semantic, unsigned int index, unsigned int offset)
            {
                D3D12_INPUT_ELEMENT_DESC element = {};
                element.SemanticName = semantic;
                element.SemanticIndex = index;
                element.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
                element.InputSlot = 0;
                element.AlignedByteOffset = offset;
                element.InputSlotClass = D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA;
                // The data advances by one record per instance drawn; a rate of 0 would give every
                // instance the same values.
                element.InstanceDataStepRate = 1;
                return element;
            }

            unsigned int rowsOf(INSTANCE_SLOT_KIND kind)
            {
                return kind == MATRIX_ELEMENT ? 4 : kind == FOUR_FLOATS_ELEMENT ? 1 : 0;
            }
        }

        void Dx12InputLayout::build(const MeshInputLayout& mesh, const Dx12InstanceLayout& instances, bool builtInNames)
        {
            _semanticNames.clear();
            _elements.clear();
            std::vector<dx11::MeshInputElement> meshElements;
            dx11::appendMeshInputElements(mesh, builtInNames, _semanticNames, meshElements);
            for (const dx11::MeshInputElement& e : meshElements)
            {
                D3D12_INPUT_ELEMENT_DESC element = {};
                element.SemanticName = e.semantic;
                element.SemanticIndex = e.semanticIndex;
                element.Format = static_cast<DXGI_FORMAT>(e.format);
                element.InputSlot = e.inputSlot;
                // D3D12 places an appended element right after the one before it in the same input
                // slot, so the order of the mesh elements must be kept.
                element.AlignedByteOffset = e.appendOffset ? D3D12_APPEND_ALIGNED_ELEMENT : e.offset;
                element.InputSlotClass = e.perInstance ? D3D12_INPUT_CLASSIFICATION_PER_INSTANCE_DATA
                                                       : D3D12_INPUT_CLASSIFICATION_PER_VERTEX_DATA;
                element.InstanceDataStepRate = e.stepRate;
                _elements.push_back(element);
            }
            // Entries of 64 bytes (matrix), 32 bytes (no element) and 16 bytes (four floats) give
            // matrix rows at 0, 16, 32 and 48, nothing for the middle entry, and the four floats
            // at 96.
            unsigned int offset = 0;
            for (const Dx12InstanceLayoutEntry& entry : instances.entries)
            {
                const unsigned int rows = rowsOf(entry.kind);
                if (rows > 0)
                {
                    _semanticNames.emplace_back(entry.semanticName.getData(), entry.semanticName.getSize());
                    // The rows of a matrix share one stored name and differ only in semantic index
                    // and offset.
                    for (unsigned int row = 0; row < rows; ++row)
                        _elements.push_back(instanceRow(_semanticNames.back().c_str(), row, offset + row * rowBytes));
                }
                // The instance writer packs every slot's bytes, read or not: the next element starts after them.
                offset += entry.byteSize;
            }
        }

        D3D12_INPUT_LAYOUT_DESC Dx12InputLayout::getDescription() const
        {
            // The description borrows the vector's storage, and an empty layout gives a null
            // pointer with a count of 0.
            return D3D12_INPUT_LAYOUT_DESC{_elements.empty() ? nullptr : _elements.data(), getElementCount()};
        }
    }
}
