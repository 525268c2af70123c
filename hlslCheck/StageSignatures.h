#pragma once

#include <string>
#include <vector>

namespace qvHlslCheck
{
    // One input or output of a compiled stage as Direct3D links stages: its semantic (upper case, without
    // its index), the index, the kind of its components ('f', 'i', 'u', 'b') and how many there are (per
    // vertex, for a geometry stage's arrays).
    struct SignatureElement
    {
        std::string semantic;
        unsigned int index = 0;
        char kind = 'f';
        unsigned int components = 0;
    };

    struct StageSignature
    {
        bool read = false;
        std::vector<SignatureElement> inputs;
        std::vector<SignatureElement> outputs;
        // An operation with implicit derivatives (Sample, SampleBias, SampleCmp, ddx, ddy, fwidth,
        // CalculateLevelOfDetail) in what the entry point calls: Direct3D has it in the pixel stage only.
        bool derivatives = false;
    };

    // The entry point's inputs and outputs of a SPIR-V module glslang made with its HLSL semantics kept
    // (-fhlsl_functionality1); read stays false when the file is not such a module.
    StageSignature readStageSignature(const std::string& spirvFile);

    // Empty when every input of the later stage is written by the earlier one under its semantic and index,
    // with the same kind and at least as many components (inputs the rasteriser makes are not asked of it);
    // otherwise what is missing.
    std::string compareStages(const StageSignature& earlier, const StageSignature& later);

    // Empty when a stage feeding the rasteriser writes SV_POSITION and a pixel stage writes only render
    // targets, depth, coverage or the stencil reference.
    std::string checkRasterOutputs(const StageSignature& lastBeforePixel);
    std::string checkPixelOutputs(const StageSignature& pixel);
    // Empty unless a stage other than the pixel stage uses implicit derivatives, as its module or glslang's
    // intermediate tree of it (its "-i" output) shows.
    std::string checkDerivatives(const std::string& stage, const StageSignature& signature, const std::string& tree);
}
