/*
 * Checks the spherical-harmonic irradiance of cube and equirectangular maps against a plain
 * double-precision calculation of the same nine-term sums. A scene helper lists a direction and a
 * colour per texel, slicesOf packs the colours into padded source slices, the library turns these
 * into output buffers, and elementAt reads those back for comparison with referenceIrradiance. The
 * lists share one flat order, by slice, then row, then column, so the index that fills a texel
 * also finds its expected value. The cases cover float, half-float and 8-bit texels, odd sizes,
 * rejected input and repeated runs on a larger cube.
 */
#include <QuenvarCalverin/ShIrradiance.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace qvCalverinTests
{
    using qvCalverin::ShElement;
    using qvCalverin::ShSourceShape;
    using qvCalverin::TextureSliceCopy;

    namespace
    {
        using Rgb = std::array<double, 3>;
        using Direction = std::array<double, 3>;

        // The nine real basis functions of bands 0 to 2, normalised with the textbook constants.
        std::array<double, 9> basis(const Direction& d)
        {
            const double pi = 3.14159265358979;
            const double x = d[0], y = d[1], z = d[2];
            const double b0 = 0.5 * std::sqrt(1 / pi), b1 = std::sqrt(3 / (4 * pi)), b2 = 0.5 * std::sqrt(15 / pi),
                         b3 = 0.25 * std::sqrt(5 / pi), b4 = 0.25 * std::sqrt(15 / pi);
            // The order is band 0, then y, z, x of band 1, then the five of band 2. The lobe
            // factors in referenceIrradiance are matched by position, so a function may move
            // within its band but not into another. The direction must have length 1: the terms of
            // band 2 are quadratic and would scale with its square.
            return {b0, b1 * y, b1 * z, b1 * x, b2 * x * y, b2 * y * z, b3 * (2 * z * z - x * x - y * y), b2 * z * x,
                    b4 * (x * x - y * y)};
        }

        // Equal weights per texel over the sphere, the cosine lobe's factors over π.
        std::vector<Rgb> referenceIrradiance(const std::vector<Direction>& directions, const std::vector<Rgb>& radiance)
        {
            // First pass: projects the radiance on the nine functions, one sum per colour channel.
            double coefficients[9][3] = {};
            for (size_t i = 0; i < directions.size(); ++i)
            {
                const auto y = basis(directions[i]);
                // Every texel stands for 4π / N of the sphere, however crowded its neighbourhood
                // is: an 8 x 4 map has 32 texels of about 0.393 each. Weighting by true solid
                // angle would give other results than the ones compared here.
                for (int k = 0; k < 9; ++k)
                    for (int c = 0; c < 3; ++c)
                        coefficients[k][c] += y[k] * radiance[i][c] * 4 * 3.14159265358979 / double(directions.size());
            }
            // The cosine lobe's factors π, 2π/3 and π/4 for bands 0, 1 and 2, each divided by π.
            // With that division a constant radiance of 1 gives 1 from band zero: the coefficient
            // is 4π x 0.2821 = 3.545, and 3.545 x 0.2821 = 1.
            const double lobe[9] = {1, 2.0 / 3, 2.0 / 3, 2.0 / 3, 0.25, 0.25, 0.25, 0.25, 0.25};
            std::vector<Rgb> out;
            for (const Direction& d : directions)
            {
                // Second pass: evaluates the sums at the same directions the radiance came from,
                // so the result has one entry per texel in the input's order.
                const auto y = basis(d);
                Rgb e = {0, 0, 0};
                for (int k = 0; k < 9; ++k)
                    for (int c = 0; c < 3; ++c)
                        e[c] += lobe[k] * coefficients[k][c] * y[k];
                out.push_back(e);
            }
            return out;
        }

        // Turns a place on a face, u and v from 0 to 1, into a unit direction. Faces are numbered
        // +X, -X, +Y, -Y, +Z, -Z. For u = v = 0 on face 0, s = t = -1 gives (1, 1, -1), divided by
        // the square root of 3.
        Direction cubeDirection(double u, double v, unsigned int face)
        {
            const double s = 2 * u - 1, t = 2 * v - 1;
            const Direction faces[6] = {{1, -t, s}, {-1, -t, -s}, {-s, 1, t}, {-s, -1, -t}, {-s, -t, 1}, {s, -t, -1}};
            const Direction& d = faces[face];
            const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            return {d[0] / length, d[1] / length, d[2] / length};
        }

        // The polar axis is z. The whole of row 0 looks along +z, whatever the column, and the
        // last row stops short of -z: with 4 rows it lies at 3π/4. Columns go once round without
        // repeating the first, as column = width would.
        Direction sphericalDirection(unsigned int row, unsigned int column, unsigned int width, unsigned int height)
        {
            const double theta = 3.14159265358979 * row / height, phi = 2 * 3.14159265358979 * column / width;
            return {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
        }

        // A colour that changes with the direction, positive everywhere.
        Rgb colourOf(const Direction& d) { return {0.6 + 0.4 * d[0], 0.5 + 0.3 * d[1] * d[2], 1.5 + d[2]}; }

        // The direction and colour of every texel of an equirectangular map, row by row.
        void sphericalScene(const ShSourceShape& shape, std::vector<Direction>& directions, std::vector<Rgb>& radiance)
        {
            for (unsigned int row = 0; row < shape.height; ++row)
                for (unsigned int column = 0; column < shape.width; ++column)
                {
                    directions.push_back(sphericalDirection(row, column, shape.width, shape.height));
                    // Reads the direction just pushed, so the two pushes must stay in this order.
                    // The texel lands at index row x width + column in both lists.
                    radiance.push_back(colourOf(directions.back()));
                }
        }

        // The direction and colour of every texel of a cube map, face by face, row by row.
        void cubeScene(const ShSourceShape& shape, const std::function<Rgb(const Direction&)>& colour,
                       std::vector<Direction>& directions, std::vector<Rgb>& radiance)
        {
            for (unsigned int face = 0; face < 6; ++face)
                for (unsigned int row = 0; row < shape.height; ++row)
                    for (unsigned int column = 0; column < shape.width; ++column)
                    {
                        // Texels are sampled at their lower corner, not their centre: 2 columns
                        // give u = 0 and 0.5, never 1. The grid is therefore not symmetric about
                        // the face's middle.
                        directions.push_back(cubeDirection(double(column) / shape.width, double(row) / shape.height, face));
                        radiance.push_back(colour(directions.back()));
                    }
        }

        // Slices of rows padded past the texels, as drivers pitch them.
        template <class T>
        std::vector<TextureSliceCopy> slicesOf(const ShSourceShape& shape, unsigned int count,
                                               const std::function<void(unsigned int, unsigned int, unsigned int, T*)>& fill)
        {
            // Builds each slice by asking fill for every texel once, by row and then column.
            // Callers may rely on fill having run for all texels when this returns; the half-float
            // test changes its radiance list that way.
            std::vector<TextureSliceCopy> slices(count);
            for (unsigned int slice = 0; slice < count; ++slice)
            {
                TextureSliceCopy& copy = slices[slice];
                // Eight bytes more than the texels need: 8 float texels of 4 channels give 8 x 16
                // + 8 = 136. Code that takes rows to be tightly packed reads the wrong texels from
                // row 1 on.
                copy.rowPitch = static_cast<uint32_t>(shape.width * shape.channels * sizeof(T) + 8);
                copy.byteSize = copy.rowPitch * shape.height;
                copy.depthPitch = copy.byteSize;
                copy.bytes = qvMemory::Buffer(copy.byteSize);
                // Fills the padding with a non-zero byte, so that source padding copied to the
                // output shows up where the tests expect zero.
                std::memset(copy.bytes.getData(), 0xAB, copy.byteSize);
                for (unsigned int row = 0; row < shape.height; ++row)
                    for (unsigned int column = 0; column < shape.width; ++column)
                    {
                        // Has room for four channels, the most a shape may ask for here; only the
                        // first shape.channels of them are copied.
                        T texel[4];
                        fill(slice, row, column, texel);
                        // Offsets are in bytes, and memcpy puts no demand on how the buffer is
                        // aligned for T.
                        std::memcpy(&copy.bytes[row * copy.rowPitch + column * shape.channels * sizeof(T)], texel,
                                    shape.channels * sizeof(T));
                    }
            }
            return slices;
        }

        // Reads one channel of a texel from a buffer laid out like the given source slice, since
        // an output buffer keeps its source's row pitch. With a pitch of 136 and 4 float channels,
        // row 1, column 2, channel 3 lies at 136 + (2 x 4 + 3) x 4 = 180.
        template <class T>
        T elementAt(const qvMemory::Buffer& buffer, const TextureSliceCopy& slice, const ShSourceShape& shape,
                    unsigned int row, unsigned int column, unsigned int channel)
        {
            T value;
            std::memcpy(&value,
                        buffer.getData() + row * slice.rowPitch + (column * shape.channels + channel) * sizeof(T),
                        sizeof(T));
            return value;
        }
    }

    TEST(ShIrradiance, EachCubeFaceCentreLooksAlongItsAxis)
    {
        // One axis per face, in the face order that cubeDirection uses too.
        const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (unsigned int face = 0; face < 6; ++face)
        {
            // At 0.5 both face coordinates are exactly zero and the vector already has length 1,
            // so exact comparison is possible. A component of negative zero still equals zero.
            const qvMaths::Vector d = qvCalverin::getCubeTexelDirection(0.5f, 0.5f, face);
            EXPECT_EQ(d.x, axes[face][0]) << face;
            EXPECT_EQ(d.y, axes[face][1]) << face;
            EXPECT_EQ(d.z, axes[face][2]) << face;
        }
        // A corner of +X: (1, -t, s) with s = t = -1, normalised.
        const qvMaths::Vector corner = qvCalverin::getCubeTexelDirection(0.0f, 0.0f, 0);
        EXPECT_NEAR(corner.x, 1 / std::sqrt(3.0), 1e-6);
        EXPECT_NEAR(corner.y, 1 / std::sqrt(3.0), 1e-6);
        EXPECT_NEAR(corner.z, -1 / std::sqrt(3.0), 1e-6);
    }

    TEST(ShIrradiance, ASphericalFloatMapMatchesTheDirectEvaluation)
    {
        // Width, height, channels, and the stored number that stands for a radiance of 1: here
        // 1.0, for 8-bit texels 255.0.
        const ShSourceShape shape{8, 4, 4, 1.0};
        std::vector<Direction> directions;
        std::vector<Rgb> radiance;
        sphericalScene(shape, directions, radiance);
        // The fourth channel is 0.25 in the source, so the 1.0 expected in the output cannot come
        // from copying it.
        const auto slices = slicesOf<float>(shape, 1, [&](unsigned int, unsigned int row, unsigned int column, float* t) {
            const Rgb c = radiance[row * shape.width + column];
            t[0] = float(c[0]), t[1] = float(c[1]), t[2] = float(c[2]), t[3] = 0.25f;
        });
        const std::vector<qvMemory::Buffer> out =
            qvCalverin::computeShIrradianceSpherical(shape, slices, ShElement::FLOAT32);
        ASSERT_EQ(out.size(), 1u);
        // The output keeps the padding as well: 4 rows of 136 bytes, 544 in all.
        ASSERT_EQ(out[0].getSize(), slices[0].byteSize);
        const std::vector<Rgb> expected = referenceIrradiance(directions, radiance);
        for (unsigned int row = 0; row < shape.height; ++row)
            for (unsigned int column = 0; column < shape.width; ++column)
            {
                for (unsigned int c = 0; c < 3; ++c)
                    EXPECT_NEAR(elementAt<float>(out[0], slices[0], shape, row, column, c),
                                expected[row * shape.width + column][c], 1e-5)
                        << row << "," << column << "," << c;
                EXPECT_EQ(elementAt<float>(out[0], slices[0], shape, row, column, 3), 1.0f);
            }
        // The row padding stays zero.
        EXPECT_EQ(out[0].getData()[shape.width * 16], 0);
    }

    TEST(ShIrradiance, AConstantCubeGivesItsBandZeroIrradianceEverywhere)
    {
        // With texels spread evenly over each face the higher bands of a constant source nearly cancel; the
        // band-zero term alone is c0 x (4 pi c0 C) = C.
        const ShSourceShape shape{16, 16, 4, 1.0};
        const float colour[3] = {0.25f, 0.5f, 2.0f};
        const auto slices = slicesOf<float>(shape, 6, [&](unsigned int, unsigned int, unsigned int, float* t) {
            t[0] = colour[0], t[1] = colour[1], t[2] = colour[2], t[3] = 1.0f;
        });
        std::vector<Direction> directions;
        std::vector<Rgb> radiance;
        cubeScene(shape, [&](const Direction&) { return Rgb{colour[0], colour[1], colour[2]}; }, directions, radiance);
        const std::vector<Rgb> expected = referenceIrradiance(directions, radiance);
        const std::vector<qvMemory::Buffer> out = qvCalverin::computeShIrradianceCube(shape, slices, ShElement::FLOAT32);
        ASSERT_EQ(out.size(), 6u);
        // Counts on through all six faces, in step with the flat order of cubeScene.
        size_t index = 0;
        for (unsigned int face = 0; face < 6; ++face)
            for (unsigned int row = 0; row < shape.height; ++row)
                for (unsigned int column = 0; column < shape.width; ++column, ++index)
                    for (unsigned int c = 0; c < 3; ++c)
                    {
                        const float value = elementAt<float>(out[face], slices[face], shape, row, column, c);
                        EXPECT_NEAR(value, expected[index][c], 1e-5);
                        // A looser check against the source colour itself, 2.0 to within 0.2 for
                        // the last channel. It cannot be tight: the face coordinates run from -1
                        // to 0.875, so band 1 does not cancel completely.
                        EXPECT_NEAR(value, colour[c], 0.1 * colour[c]);
                    }
    }

    TEST(ShIrradiance, EightBitCubesScaleTruncateAndSaturate)
    {
        const ShSourceShape shape{2, 2, 4, 255.0};
        // +X white, the rest black: the opposite face's value falls below zero, +X's above the range when
        // the source is bright enough.
        for (const int level : {120, 255})
        {
            const auto slices = slicesOf<unsigned char>(
                shape, 6, [&](unsigned int face, unsigned int, unsigned int, unsigned char* t) {
                    t[0] = t[1] = t[2] = static_cast<unsigned char>(face == 0 ? level : 0);
                    // Again a value unlike the expected 255, to show that the source's fourth
                    // channel is not passed on.
                    t[3] = 7;
                });
            std::vector<Direction> directions;
            std::vector<Rgb> radiance;
            for (unsigned int face = 0; face < 6; ++face)
                for (unsigned int row = 0; row < 2; ++row)
                    for (unsigned int column = 0; column < 2; ++column)
                    {
                        directions.push_back(cubeDirection(column / 2.0, row / 2.0, face));
                        // The reference works on radiance from 0 to 1, so the byte is divided by
                        // 255 here and the result multiplied by 255 again before it is compared.
                        const double v = face == 0 ? level / 255.0 : 0.0;
                        radiance.push_back({v, v, v});
                    }
            const std::vector<Rgb> expected = referenceIrradiance(directions, radiance);
            const auto out = qvCalverin::computeShIrradianceCube(shape, slices, ShElement::UINT8);
            ASSERT_EQ(out.size(), 6u);
            size_t index = 0;
            int outside = 0;
            for (unsigned int face = 0; face < 6; ++face)
                for (unsigned int row = 0; row < 2; ++row)
                    for (unsigned int column = 0; column < 2; ++column, ++index)
                    {
                        // Counts results that need clamping, so the test cannot pass without
                        // trying it. For level 255, the -X texel at row 1, column 1 looks along
                        // (-1, 0, 0) and gets 0.1667 - 0.2493 + 0.0781 = -0.0045 from the three
                        // bands, which must be stored as 0.
                        outside += expected[index][0] < 0 || expected[index][0] > 1 ? 1 : 0;
                        const double scaled = std::min(255.0, std::max(0.0, expected[index][0] * 255));
                        // The tolerance of one step is for values next to a whole number: 119.9999
                        // truncates to 119, while 120.0001 gives 120, though the two hardly
                        // differ.
                        EXPECT_NEAR(elementAt<unsigned char>(out[face], slices[face], shape, row, column, 0),
                                    std::trunc(scaled), 1.0)
                            << int(level) << " face " << face;
                        EXPECT_EQ(elementAt<unsigned char>(out[face], slices[face], shape, row, column, 3), 255);
                    }
            EXPECT_GT(outside, 0) << "some values leave the 8-bit range before they are stored";
        }
    }

    TEST(ShIrradiance, HalfFloatsAreReadAndWrittenAsHalfFloats)
    {
        const ShSourceShape shape{4, 2, 4, 1.0};
        std::vector<Direction> directions;
        std::vector<Rgb> radiance;
        sphericalScene(shape, directions, radiance);
        const auto slices = slicesOf<uint16_t>(shape, 1, [&](unsigned int, unsigned int row, unsigned int column, uint16_t* t) {
            for (int c = 0; c < 3; ++c)
            {
                // Encodes the colour and puts the decoded half back in the radiance list, so the
                // reference starts from what the texel really holds and the source's rounding is
                // no part of the error.
                t[c] = qvMaths::FloatEncoder::floatToHalf(float(radiance[row * shape.width + column][c]));
                radiance[row * shape.width + column][c] = qvMaths::FloatEncoder::halfToFloat(t[c]);
            }
            t[3] = 0;
        });
        // Must come after slicesOf, whose fill function has just rewritten radiance.
        const std::vector<Rgb> expected = referenceIrradiance(directions, radiance);
        const auto out = qvCalverin::computeShIrradianceSpherical(shape, slices, ShElement::HALF);
        ASSERT_EQ(out.size(), 1u);
        for (unsigned int row = 0; row < shape.height; ++row)
            for (unsigned int column = 0; column < shape.width; ++column)
            {
                for (unsigned int c = 0; c < 3; ++c)
                {
                    const double value = qvMaths::FloatEncoder::halfToFloat(
                        elementAt<uint16_t>(out[0], slices[0], shape, row, column, c));
                    // Half floats carry 11 significant bits, so neighbouring values lie up to
                    // about 0.001 of their size apart. The relative part allows two such steps;
                    // the absolute part serves results near zero.
                    EXPECT_NEAR(value, expected[row * shape.width + column][c],
                                2e-3 * std::abs(expected[row * shape.width + column][c]) + 1e-4);
                }
                EXPECT_EQ(qvMaths::FloatEncoder::halfToFloat(elementAt<uint16_t>(out[0], slices[0], shape, row, column, 3)),
                          1.0f);
            }
    }

    // Column k and column width - k are computed together: odd and even widths, one column, a middle column.
    TEST(ShIrradiance, OddAndEvenSizesMatchTheDirectEvaluation)
    {
        // Column k has face coordinate s = 2k / width - 1, and width - k has its negative. Width 5
        // pairs 1 with 4 and 2 with 3, leaving 0 alone; width 6 leaves both 0 and 3 alone; width 1
        // has no pair at all.
        const unsigned int sizes[][2] = {{1, 1}, {2, 3}, {5, 3}, {7, 4}, {6, 5}};
        for (const auto& size : sizes)
            for (const bool cube : {true, false})
            {
                // Names the size and the kind of map in every failure below, which would otherwise
                // show only a texel's position.
                SCOPED_TRACE(testing::Message() << size[0] << "x" << size[1] << (cube ? " cube" : " spherical"));
                const ShSourceShape shape{size[0], size[1], 4, 1.0};
                std::vector<Direction> directions;
                std::vector<Rgb> radiance;
                if (cube)
                    cubeScene(shape, [](const Direction& d) {
                        const Rgb c = colourOf(d);
                        // Rounds the colours to float first, so that the reference and the float
                        // texels start from equal values.
                        return Rgb{float(c[0]), float(c[1]), float(c[2])};
                    }, directions, radiance);
                else
                {
                    sphericalScene(shape, directions, radiance);
                    // The same rounding for the spherical scene, whose helper takes no colour
                    // function.
                    for (Rgb& c : radiance)
                        c = {float(c[0]), float(c[1]), float(c[2])};
                }
                const unsigned int count = cube ? 6 : 1;
                const auto slices = slicesOf<float>(shape, count, [&](unsigned int slice, unsigned int row,
                                                                       unsigned int column, float* t) {
                    // A spherical map has only slice 0, so one formula serves both kinds.
                    const Rgb& c = radiance[(slice * shape.height + row) * shape.width + column];
                    t[0] = float(c[0]), t[1] = float(c[1]), t[2] = float(c[2]), t[3] = 0.0f;
                });
                const std::vector<Rgb> expected = referenceIrradiance(directions, radiance);
                const auto out = cube ? qvCalverin::computeShIrradianceCube(shape, slices, ShElement::FLOAT32)
                                      : qvCalverin::computeShIrradianceSpherical(shape, slices, ShElement::FLOAT32);
                ASSERT_EQ(out.size(), count);
                size_t index = 0;
                for (unsigned int slice = 0; slice < count; ++slice)
                    for (unsigned int row = 0; row < shape.height; ++row)
                        for (unsigned int column = 0; column < shape.width; ++column, ++index)
                        {
                            for (unsigned int c = 0; c < 3; ++c)
                                ASSERT_NEAR(elementAt<float>(out[slice], slices[slice], shape, row, column, c),
                                            expected[index][c], 1e-5)
                                    << slice << ": " << row << "," << column << "," << c;
                            ASSERT_EQ(elementAt<float>(out[slice], slices[slice], shape, row, column, 3), 1.0f);
                        }
            }
    }

    TEST(ShIrradiance, SlicesShorterThanTheirShapeOrFewerThanThreeChannelsComputeNothing)
    {
        ShSourceShape shape{4, 4, 4, 1.0};
        auto slices = slicesOf<float>(shape, 1, [](unsigned int, unsigned int, unsigned int, float* t) {
            t[0] = t[1] = t[2] = t[3] = 1.0f;
        });
        // One byte is missing although byteSize still says 288. Only padding is lost, as the last
        // texel ends at 3 x 72 + 64 = 280, but the slice must be refused all the same: its buffer
        // has to hold full rows, padding included.
        slices[0].bytes.resize(slices[0].byteSize - 1);
        EXPECT_TRUE(qvCalverin::computeShIrradianceSpherical(shape, slices, ShElement::FLOAT32).empty());
        shape.channels = 2;
        EXPECT_TRUE(qvCalverin::computeShIrradianceSpherical(shape, slices, ShElement::FLOAT32).empty());
    }
}

namespace qvCalverinTests
{
    // Large enough to be shared out among helper threads (also under ThreadSanitizer: scripts/test.sh).
    TEST(ShIrradianceThreads, ALargeCubeSharedAmongThreadsMatchesTheDirectEvaluationAndRepeatsBitForBit)
    {
        const ShSourceShape shape{64, 64, 4, 1.0};
        std::vector<Direction> directions;
        std::vector<Rgb> radiance;
        // The colours as the float texels hold them.
        cubeScene(shape, [](const Direction& d) {
            const Rgb c = colourOf(d);
            return Rgb{float(c[0]), float(c[1]), float(c[2])};
        }, directions, radiance);
        const auto slices = slicesOf<float>(shape, 6, [&](unsigned int face, unsigned int row, unsigned int column, float* t) {
            const Rgb& c = radiance[(face * shape.height + row) * shape.width + column];
            t[0] = float(c[0]), t[1] = float(c[1]), t[2] = float(c[2]), t[3] = 0.5f;
        });
        const std::vector<Rgb> expected = referenceIrradiance(directions, radiance);
        const std::vector<qvMemory::Buffer> first = qvCalverin::computeShIrradianceCube(shape, slices, ShElement::FLOAT32);
        // Float addition depends on its order, so equal bits in two runs require that partial sums
        // are combined in an order that does not depend on which thread finishes first.
        const std::vector<qvMemory::Buffer> second = qvCalverin::computeShIrradianceCube(shape, slices, ShElement::FLOAT32);
        ASSERT_EQ(first.size(), 6u);
        ASSERT_EQ(second.size(), 6u);
        // Keeps the largest error for one check at the end, instead of a message for each of up to
        // 73,728 values.
        double worst = 0.0;
        size_t index = 0;
        for (unsigned int face = 0; face < 6; ++face)
        {
            for (unsigned int row = 0; row < shape.height; ++row)
                for (unsigned int column = 0; column < shape.width; ++column, ++index)
                {
                    for (unsigned int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(elementAt<float>(first[face], slices[face], shape, row, column, c) -
                                                         expected[index][c]));
                    ASSERT_EQ(elementAt<float>(first[face], slices[face], shape, row, column, 3), 1.0f);
                }
            // Comes before the reads below, which use this size as their length and to find the
            // last byte.
            ASSERT_EQ(first[face].getSize(), slices[face].byteSize);
            // Compares whole buffers, so the fourth channel and the row padding must repeat as
            // well.
            EXPECT_EQ(std::memcmp(first[face].getData(), second[face].getData(), first[face].getSize()), 0) << face;
            // The row padding of the last row, written over the copy's bytes, is zero.
            EXPECT_EQ(first[face].getData()[first[face].getSize() - 1], 0) << face;
        }
        EXPECT_LT(worst, 1e-5);
    }

    // Half-float texels hold values that float texels hold exactly, so the half-float output must be the float
    // output converted by the image library's encoder, to the bit, whatever the map's width.
    TEST(ShIrradianceThreads, AHalfFloatCubeGivesTheFloatCubesOutputEncoded)
    {
        // An odd width: column 0 stands alone and the other 74 form 37 pairs. It is no multiple of
        // 4 or 8 either, so a loop that takes columns in such groups has some left over.
        const ShSourceShape shape{75, 64, 4, 1.0};
        const auto texel = [](unsigned int face, unsigned int row, unsigned int column, unsigned int c) {
            // Dark and bright texels, a few below zero, so that the output spans several exponents.
            const unsigned int mixed = (face * 7919u + row * 104729u + column * 1299709u + c * 15485863u) % 1000u;
            // Every third row runs from -15 to 484.5, the others from -0.03 to 0.969. Face 0, row
            // 1, column 0, channel 0 gives 104729 % 1000 = 729, then 699 x 0.001 = 0.699. The
            // result depends on the position alone, so both sets of slices below get the same
            // texels.
            return qvMaths::FloatEncoder::floatToHalf((float(mixed) - 30.0f) * (row % 3 == 0 ? 0.5f : 0.001f));
        };
        const auto halves = slicesOf<uint16_t>(shape, 6, [&](unsigned int face, unsigned int row, unsigned int column,
                                                             uint16_t* t) {
            for (unsigned int c = 0; c < 4; ++c)
                t[c] = texel(face, row, column, c);
        });
        const auto floats = slicesOf<float>(shape, 6, [&](unsigned int face, unsigned int row, unsigned int column,
                                                          float* t) {
            // Decoding a half to float is exact, so both cubes describe the same radiance and may
            // differ only in how results are stored.
            for (unsigned int c = 0; c < 4; ++c)
                t[c] = qvMaths::FloatEncoder::halfToFloat(texel(face, row, column, c));
        });
        const auto halfOut = qvCalverin::computeShIrradianceCube(shape, halves, ShElement::HALF);
        const auto floatOut = qvCalverin::computeShIrradianceCube(shape, floats, ShElement::FLOAT32);
        ASSERT_EQ(halfOut.size(), 6u);
        ASSERT_EQ(floatOut.size(), 6u);
        for (unsigned int face = 0; face < 6; ++face)
            for (unsigned int row = 0; row < shape.height; ++row)
                for (unsigned int column = 0; column < shape.width; ++column)
                    for (unsigned int c = 0; c < 4; ++c)
                        ASSERT_EQ(elementAt<uint16_t>(halfOut[face], halves[face], shape, row, column, c),
                                  qvMaths::FloatEncoder::floatToHalf(
                                      elementAt<float>(floatOut[face], floats[face], shape, row, column, c)))
                            << face << ": " << row << "," << column << "," << c;
    }
}
