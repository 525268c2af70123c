#pragma once

namespace qvImages
{
    // The single-precision colour matrices shared by pixel and image conversions, evaluated in the order
    // written so that every road gives the same bytes. Results are byte values held as floats.
    namespace ColourMatrices
    {
        // t already holds its + 0.5.
        inline float clampByte(float t)
        {
            if (t <= 0.0f)
                return 0.0f;
            if (t > 255.0f)
                return 255.0f;
            return static_cast<float>(static_cast<int>(t));
        }

        inline float quantizeToByte(float v) { return clampByte(v * 255.0f + 0.5f); }

        struct Triple
        {
            float a, b, c;
        };

        inline Triple rgbToYuv(float r, float g, float b)
        {
            return Triple{clampByte(0.299f * r + 0.587f * g + 0.114f * b + 0.5f),
                          clampByte(-0.169f * r - 0.331f * g + 0.499f * b + 128.0f + 0.5f),
                          clampByte(0.499f * r - 0.418f * g - 0.0813f * b + 128.0f + 0.5f)};
        }

        // (R, G, B) from (Y, U, V).
        inline Triple yuvToRgb(float y, float u, float v)
        {
            const float du = u - 128.0f;
            const float dv = v - 128.0f;
            return Triple{clampByte(1.402f * dv + y + 0.5f), clampByte(y - 0.34414f * du - 0.71414f * dv + 0.5f),
                          clampByte(1.772f * du + y + 0.5f)};
        }

        // The float road keeps its own three-digit green coefficients.
        inline Triple yuvToFloatRgb(float y, float u, float v)
        {
            const float du = u - 128.0f;
            const float dv = v - 128.0f;
            return Triple{clampByte(1.402f * dv + y + 0.5f) / 255.0f,
                          clampByte(y - 0.344f * du - 0.714f * dv + 0.5f) / 255.0f,
                          clampByte(1.772f * du + y + 0.5f) / 255.0f};
        }
    }
}
