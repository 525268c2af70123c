/*
 * Computes binomial blur weights and writes them into a shader template. The kernel is built for
 * one side, merged into bilinear taps, printed as macros and put in place of the template's
 * marker, so the shader gets its taps as constants.
 */
#include <QuenvarCalverin/BlurKernel.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace qvCalverin
{
    namespace
    {
        constexpr char MARKER[] = "QV_BLUR_DEFINES";

        std::string joined(const std::vector<double>& values)
        {
            std::string text;
            char number[64];
            for (size_t index = 0; index < values.size(); ++index)
            {
                std::snprintf(number, sizeof number, "%f", values[index]);
                if (index != 0)
                    text += ",";
                text += number;
            }
            return text;
        }
    }

    // For radius 2 the order is 6 and the half row 1, 6, 15, 20. Without the outer 1s the full row
    // sums to 62, so the side is 20/62, 15/62, 6/62. The centre stays alone and the other two
    // merge into weight 21/62 at offset 6/21.
    BlurKernel computeBlurKernel(uint32_t radius)
    {
        BlurKernel kernel;
        kernel.radius = radius;
        const uint32_t order = 2 * radius + 2;
        // The row from the outside in, C(N, 0) up to C(N, R + 1), the centre.
        std::vector<double> row(radius + 2);
        row[0] = 1.0;
        // Each coefficient comes from the previous one, C(N, j + 1) = C(N, j) * (N - j) / (j + 1),
        // which avoids factorials.
        for (uint32_t j = 0; j + 1 < row.size(); ++j)
            row[j + 1] = row[j] * double(order - j) / double(j + 1);
        const double divisor = std::pow(2.0, double(order)) - 2.0;
        // One side, centre first.
        std::vector<double> side(radius + 1);
        for (uint32_t k = 0; k <= radius; ++k)
            side[k] = row[radius + 1 - k] / divisor;

        const size_t count = side.size();
        // Linear filtering at fraction far / (near + far) mixes the two texels in the ratio of
        // their weights, so one sample scaled by the sum replaces two.
        auto merge = [&](size_t near, size_t far) {
            const double weight = side[near] + side[far];
            kernel.weights.push_back(weight);
            kernel.offsets.push_back(side[far] / weight);
        };
        if (count % 2 == 1)
        {
            kernel.offsets.push_back(0.0);
            kernel.weights.push_back(side[0]);
            for (size_t i = 1; i <= count / 2; ++i)
                merge(2 * i - 1, 2 * i);
        }
        else
        {
            // Radius 1 has side 6/14, 4/14; halving the centre gives 3/14, and the merged tap
            // weighs 1/2 at offset 4/7.
            side[0] *= 0.5;
            for (size_t i = 0; i < count / 2; ++i)
                merge(2 * i, 2 * i + 1);
        }
        return kernel;
    }

    qvMemory::String blurKernelDefines(const BlurKernel& kernel)
    {
        const std::string count = std::to_string(kernel.tapCount());
        const std::string text = "#define OFFSET_COUNT " + count + "\n#define OFFSET_FACTORS " +
                                 joined(kernel.offsets) + "\n#define WEIGHT_COUNT " + count +
                                 "\n#define WEIGHT_FACTORS " + joined(kernel.weights) + "\n";
        return qvMemory::String(text.data(), text.size());
    }

    qvMemory::String patchBlurTemplate(const qvMemory::StringView& pixelTemplate, const BlurKernel& kernel)
    {
        std::string text(pixelTemplate.getData(), pixelTemplate.getSize());
        const size_t at = text.find(MARKER);
        if (at != std::string::npos)
        {
            const qvMemory::String defines = blurKernelDefines(kernel);
            // The size of the marker array counts its terminating zero, which is not in the
            // template.
            text.replace(at, sizeof MARKER - 1, defines.getData(), defines.getSize());
        }
        return qvMemory::String(text.data(), text.size());
    }
}
