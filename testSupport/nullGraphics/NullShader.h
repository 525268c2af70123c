#pragma once

// Null back-end classes of shaders: constant buffers and memory slots as the core describes them, with no GPU
// buffer behind them; a test fills them through the core's own fill operations.

#include <QuenvarGraphics/ConstantBuffer.h>
#include <QuenvarGraphics/Shader.h>
#include <QuenvarGraphics/ShaderInstanceMemorySlot.h>
#include <QuenvarGraphics/ShaderPassMemorySlot.h>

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
