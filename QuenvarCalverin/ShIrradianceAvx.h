#pragma once

// The irradiance's row work on eight-lane single-precision AVX registers (two texels to a register), with the F16C half-float conversions, for
// four-channel float and half-float texels (see ShIrradianceRows.h). The file is compiled for AVX and F16C where
// QV_SH_IRRADIANCE_AVX is defined; callers check that the processor has both first.

#include <QuenvarCalverin/ShIrradianceRows.h>

namespace qvCalverin::shIrradianceAvx
{
    void floatRowSums(const unsigned char* line, unsigned int width, FoldedWeights<float> w,
                      double (&sums)[WEIGHTS][4], const unsigned char* next);
    void halfRowSums(const unsigned char* line, unsigned int width, FoldedWeights<float> w,
                     double (&sums)[WEIGHTS][4], const unsigned char* next);
    void floatEvaluateRow(unsigned char* line, unsigned int width, FoldedWeights<float> w,
                          const double (&factor)[WEIGHTS][4], const unsigned char* next);
    void halfEvaluateRow(unsigned char* line, unsigned int width, FoldedWeights<float> w,
                         const double (&factor)[WEIGHTS][4], const unsigned char* next);
}
