#pragma once

#include <string>
#include <vector>

namespace qvHlslCheck
{
    // One stage text to compile: the file it is written to, its stage as glslang names it (vert, tesc, tese,
    // geom, frag, comp; rgen, rmiss, rchit, rahit, rint, rcall for a raytracing library's entries), its entry
    // point and its defines as "NAME=VALUE".
    struct StageCompile
    {
        std::string file;
        std::string stage;
        std::string entry = "main";
        std::vector<std::string> defines;
        // Filled by the run.
        bool passed = false;
        std::string output;
    };

    // Whether glslang's stage name is one of a raytracing library's.
    bool isRaytracingStage(const std::string& stage);

    // Runs glslang on every stage, at most jobs at once, each as
    // "glslangValidator -D -V -e ENTRY -S STAGE -fhlsl_functionality1 -DNAME=VALUE... -o FILE.spv FILE" with its output in FILE.log.
    // False when a compiler could not be started at all.
    bool runGlslang(const std::string& compiler, std::vector<StageCompile>& compiles, unsigned int jobs);
}
