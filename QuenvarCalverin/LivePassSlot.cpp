
/*
 * Finds a buffer in a shader's first pass, then a slot in it, passing on null as soon as one step
 * finds nothing.
 */
#include <QuenvarCalverin/LivePassSlot.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>

namespace qvCalverin
{
    qvGraphics::ShaderPassMemorySlot* livePassSlot(qvGraphics::Shader* shader, unsigned int buffer, unsigned int slot)
    {
        qvGraphics::ConstantBuffer* found = shader != nullptr ? shader->getConstantBuffer(buffer, 0) : nullptr;
        return found != nullptr ? found->getPassMemorySlot(slot) : nullptr;
    }
}
