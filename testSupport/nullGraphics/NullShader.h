#pragma once

// Null back-end classes of shaders: constant buffers and memory slots as the core describes them, with no GPU
// buffer behind them; a test fills them through the core's own fill operations.

#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

#include <testSupport/nullGraphics/NullResources.h>

namespace qvTestSupport
{
    class NullConstantBuffer : public qvGraphics::ConstantBuffer
    {
    protected:
        qvGraphics::ShaderPassMemorySlot* _createPassMemorySlot() override { return new qvGraphics::ShaderPassMemorySlot(); }
    };

    // Journals load, unload and deletion as the other null resources do.
    class NullShader : public NullLoadable<qvGraphics::Shader>
    {
    protected:
        qvGraphics::ConstantBuffer* _createConstantBuffer() override { return new NullConstantBuffer(); }
        qvGraphics::ShaderInstanceMemorySlot* _createInstanceMemorySlot() override
        {
            return new qvGraphics::ShaderInstanceMemorySlot();
        }
    };
}
