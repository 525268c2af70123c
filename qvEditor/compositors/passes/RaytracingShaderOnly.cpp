/*
 * Lets a shader through only when it is present and usable for raytracing; a null shader is
 * refused with the same log line, which names the asked shader.
 */
#include <qvEditor/compositors/passes/PassParameterMessage.h>

#include <qvEditor/core/LogMessage.h>

#include <QuenvarGraphics/resources/Shader.h>

namespace qvEditor
{
    bool RaytracingShaderOnly::accepts(const qvGraphics::Shader* shader, const qvMemory::String& name)
    {
        if (shader != nullptr && shader->isUsableRaytracing())
            return true;
        postLogLine(qvMemory::String("Cannot assign shader '") + name +
                    "' to pass, as this shader is not a raytracing shader. Check linked shader program. Aborting.");
        return false;
    }
}
