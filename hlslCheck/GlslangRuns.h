#pragma once

#include <string>
#include <vector>

namespace qvHlslCheck
{
    // One stage text to compile: the file it is written to, its stage as glslang names it (vert, tesc, tese,
    // geom, frag, comp) and its defines as "NAME=VALUE".
    struct StageCompile
    {
        std::string file;
        std::string stage;
        std::vector<std::string> defines;
        // Filled by the run.
        bool passed = false;
        std::string output;
    };

    // Runs glslang on every stage, at most jobs at once, each as
    // "glslangValidator -D -V -e main -S STAGE -fhlsl_functionality1 -DNAME=VALUE... -o FILE.spv FILE" with its output in FILE.log.
    // False when a compiler could not be started at all.
    bool runGlslang(const std::string& compiler, std::vector<StageCompile>& compiles, unsigned int jobs);
}
