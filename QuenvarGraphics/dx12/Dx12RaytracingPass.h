#pragma once

#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/dx12/Dx12HitShaderChangeListener.h>

namespace qvGraphics
{
    namespace dx12
    {
        // The back-end's raytracing pass: its settings go to its raytracing bindings, which the DispatchRays
        // command of the compositor reads.
        class QV_GRAPHICS_API Dx12RaytracingPass : public RaytracingPass
        {
        public:
            Dx12RaytracingPass() = default;
            ~Dx12RaytracingPass() override;

            // Passes are recorded by the compositor's baking.
            void render() override {}

            // A queue of another back-end is traced as none.
            void setRq(RenderQueue* queue) override;
            void setRaygenMissShader(Shader* shader) override;
            // Takes effect at once when a pipeline is built, else at the next build.
            void setMaxTraceRecursionDepth(unsigned int depth) override;

            Dx12HitShaderChangeListener& getBindings() { return _bindings; }

        private:
            Dx12HitShaderChangeListener _bindings;
        };
    }
}
