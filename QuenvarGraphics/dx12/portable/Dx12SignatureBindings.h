#pragma once

#include <QuenvarGraphics/dx12/portable/Dx12Headers.h>
#include <QuenvarGraphics/dx12/portable/Dx12SignatureMask.h>

#include <string>
#include <vector>

namespace qvGraphics
{
    namespace dx12
    {
        // One resource binding as shader or library reflection reports it.
        struct Dx12ReflectedBinding
        {
            std::string name;
            D3D_SHADER_INPUT_TYPE type = D3D_SIT_CBUFFER;
            uint32_t bindPoint = 0;
            uint32_t bindCount = 1;
            uint32_t space = 0;
            D3D_SRV_DIMENSION dimension = D3D_SRV_DIMENSION_UNKNOWN;
        };

        // One function of a raytracing library: its export name and what it binds.
        struct Dx12LibraryFunction
        {
            std::string name;
            std::vector<Dx12ReflectedBinding> bindings;
        };

        // What reading bindings into a mask came to. A binding the mask cannot hold (a register above 18 of
        // the first three kinds, a space above 127) is refused rather than landing on another register's
        // code; the first refusal ends the reading and names the binding.
        struct Dx12BindingsOutcome
        {
            bool refused = false;
            std::string refusal;
            // Bindings of a type the root signature has no range for; the caller logs each.
            unsigned int unsupported = 0;
        };

        // A pipeline stage's bindings, by the types its root signature knows. An array sets the code of every
        // register it covers, so that each element the shader may read gets a descriptor.
        QV_GRAPHICS_API Dx12BindingsOutcome addStageBindings(Dx12SignatureMask& mask, SHADER_TYPE stage,
                                                             const std::vector<Dx12ReflectedBinding>& bindings);

        // A raytracing library: the shader kinds its function names show, the registers of its vertex and
        // index data (which take no code), and its other bindings in the raytracing mask.
        QV_GRAPHICS_API Dx12BindingsOutcome addLibraryBindings(Dx12SignatureMask& mask,
                                                               const std::vector<Dx12LibraryFunction>& functions);
    }
}
