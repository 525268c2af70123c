/*
 * Expands the attributes of a mesh layout into input elements, one for each row an attribute
 * occupies. Each attribute's semantic is chosen first, then split into a base name and a starting
 * index, and its rows share that stored base. The caller owns both output lists, and the elements
 * point into the semantics.
 */
#include <QuenvarGraphics/dx11/portable/Dx11MeshInputElements.h>

#include <QuenvarGraphics/resources/TextureUtils.h>
#include <QuenvarGraphics/dx11/portable/Dx11SemanticName.h>

namespace qvGraphics
{
    namespace dx11
    {
        // Roles are tested in the order position, normal, texture coordinate, so the first match
        // wins if two share a name. An attribute without a role keeps its own name.
        std::string inputSemanticOf(const MeshInputLayout& layout, const qvMemory::StringView& name, bool builtInNames)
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

        void appendMeshInputElements(const MeshInputLayout& layout, bool builtInNames, std::deque<std::string>& semantics,
                                     std::vector<MeshInputElement>& elements)
        {
            elements.reserve(elements.size() + layout.getTotalDeclarationSlots());
            for (unsigned int a = 0; a < layout.getAttributeCount(); ++a)
            {
                const MeshInputLayoutAttribute& attribute = *layout.getAttribute(a);
                // A slot count of 0 is treated as 1, so each attribute yields at least one
                // element.
                const unsigned int slots = attribute._declarationSlots > 1 ? attribute._declarationSlots : 1;
                const unsigned int rowSize = TextureUtils::getFormatByteSize(attribute._format);
                semantics.push_back(inputSemanticOf(layout, attribute._name, builtInNames));
                // The base is a prefix of the stored text: cutting it there leaves the text in place.
                std::string& semantic = semantics.back();
                const SemanticName split = splitSemanticName(qvMemory::StringView(semantic.data(), semantic.size()));
                semantic.resize(split.base.getSize());
                const bool perInstance = attribute._granularity == PER_INSTANCE;
                for (unsigned int row = 0; row < slots; ++row)
                {
                    MeshInputElement element;
                    element.semantic = semantic.c_str();
                    // Taken after the resize, so the pointer reads the base without its digits.
                    element.semanticIndex = split.index + row;
                    // Rows count on from the name's own index: TEXCOORD2 with 4 slots takes
                    // indices 2 to 5.
                    element.format = attribute._format;
                    element.inputSlot = attribute._bufferIndex + 1;
                    element.appendOffset = attribute._offset == MeshInputLayoutAttribute::AUTOMATIC_OFFSET;
                    // An explicit offset is that of the first row: 16 with a 16-byte format puts
                    // the rows at 16, 32, 48 and so on.
                    element.offset = element.appendOffset ? 0 : attribute._offset + row * rowSize;
                    element.perInstance = perInstance;
                    element.stepRate = perInstance ? attribute._instanceStepRate : 0;
                    elements.push_back(element);
                }
            }
        }
    }
}
