#pragma once

// The one 8-point pass shared by the three inverse DCT forms; included by each form's source file so that
// the AVX file compiles it for AVX.

namespace qvImages
{
    namespace
    {
        // Input scale of each pass, the AAN factors times 2 sqrt 2, which fold the dequantisation scale in.
        constexpr float inputScale[8] = {2.82842f, 3.92314f, 3.69552f, 3.32588f,
                                         2.82843f, 2.22228f, 1.53073f, 0.780361f};
        constexpr float c0541 = 0.5411961f;
        constexpr float c1306 = 1.306563f;
        constexpr float c0382 = 0.38268343f;
        constexpr float c1414 = 1.4142135f;

        constexpr float passConstants[14] = {inputScale[0], inputScale[1], inputScale[2], inputScale[3],
                                             inputScale[4], inputScale[5], inputScale[6], inputScale[7],
                                             c1414,         c0382,         c0541,         c1306,
                                             -2.0f,         0.125f};

        // One 8-point pass; T is float, or a SIMD wrapper with the same operators.
        template <class T, class S>
        inline void pass(T x0, T x1, T x2, T x3, T x4, T x5, T x6, T x7, T* out, S scale)
        {
            x0 = x0 * scale(0);
            x1 = x1 * scale(1);
            x2 = x2 * scale(2);
            x3 = x3 * scale(3);
            x4 = x4 * scale(4);
            x5 = x5 * scale(5);
            x6 = x6 * scale(6);
            x7 = x7 * scale(7);

            const T s04 = x0 + x4;
            const T s26 = x2 + x6;
            const T e = s04 + s26;
            const T a = s04 - s26;
            const T d = x0 - x4;
            const T o = (x2 - x6) * scale(8) - s26;

            const T s53 = x5 + x3;
            const T s71 = x7 + x1;
            const T d53 = x5 - x3;
            const T d17 = x1 - x7;
            const T m = s53 + s71;
            const T t = (d53 - d17) * scale(9);
            const T u = scale(12) * (t - d17 * scale(10)) - m;
            const T h = (s71 - s53) * scale(8) - u;
            const T f = t - d53 * scale(11);
            const T f2 = f + f;

            const T eighth = scale(13);
            out[0] = (e + m) * eighth;
            out[1] = (o + d + u) * eighth;
            out[2] = (d - o + h) * eighth;
            out[3] = (a - h - f2) * eighth;
            out[4] = (a + h + f2) * eighth;
            out[5] = (d - o - h) * eighth;
            out[6] = (o + d - u) * eighth;
            out[7] = (e - m) * eighth;
        }

        inline float scalarConstant(int index) { return passConstants[index]; }
    }
}
