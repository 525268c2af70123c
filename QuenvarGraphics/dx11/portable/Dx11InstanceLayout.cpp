/*
 * Derives the vertex input elements of a shader's instance data from the byte sizes of its
 * instance slots. Each slot is classified by size alone, then its element is added to the list and
 * its bytes to the stride. A slot that fits no element still gets an entry, so element i describes
 * slot i.
 */
#include <QuenvarGraphics/dx11/portable/Dx11InstanceLayout.h>

#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/dx11/Dx11Log.h>

namespace qvGraphics
{
    namespace dx11
    {
        namespace
        {
            constexpr unsigned int matrixBytes = 64;

            // The float formats by component count.
            constexpr FORMAT floatFormats[] = {R32_FLOAT, R32G32_FLOAT, R32G32B32_FLOAT, R32G32B32A32_FLOAT};

            // The matrix size is tested first because 64 / 4 = 16 components would fail the vector
            // test. A size of 12 gives index 12 / 4 - 1 = 2, the three-float format; size 0 is
            // excluded because that index would wrap around. A rejected size keeps its semantic
            // name with zero rows and bytes.
            InstanceElement elementOfSize(const qvMemory::StringView& semantic, unsigned int size)
            {
                InstanceElement element;
                element.semanticName = semantic;
                if (size == matrixBytes)
                {
                    element.kind = MATRIX_ELEMENT;
                    element.format = R32G32B32A32_FLOAT;
                    element.rows = 4;
                }
                else if (size != 0 && size % 4 == 0 && size / 4 <= 4)
                {
                    element.kind = VECTOR_ELEMENT;
                    element.format = floatFormats[size / 4 - 1];
                    element.rows = 1;
                }
                else
                    return element;
                element.byteSize = size;
                return element;
            }

            void logUnfitSlot(const Shader& shader, const qvMemory::StringView& semantic, unsigned int size)
            {
                logDx11(qvMemory::String("Instance slot '") + semantic + "' of shader '" + shader.getResourceName() +
                            "' holds " + decimal(size) +
                            " bytes, which no input element reads (4, 8, 12, 16 or 64 bytes). It is left out of the "
                            "instance data.",
                        "Dx11ShaderDataFeeder");
            }
        }

        InstanceLayout buildInstanceLayout(const Shader& shader)
        {
            InstanceLayout layout;
            for (unsigned int i = 0; i < shader.getInstanceMemorySlotCount(); ++i)
            {
                const ShaderInstanceMemorySlot* slot = shader.getInstanceMemorySlotReadOnly(i);
                const unsigned int size = slot->getDataSize();
                InstanceElement element = elementOfSize(slot->getSemanticName(), size);
                // A slot of no kind has no bytes and asks for no element: nothing to tell.
                if (element.kind == NO_INPUT_ELEMENT && slot->getType() != ShaderInstanceMemorySlot::UNKNOWN)
                    logUnfitSlot(shader, slot->getSemanticName(), size);
                // A rejected slot adds 0, so slots of 64, 12, 20 and 4 bytes give a stride of 80.
                layout.stride += element.byteSize;
                layout.elements.push_back(std::move(element));
            }
            return layout;
        }
    }
}
