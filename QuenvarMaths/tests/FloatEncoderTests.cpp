#include <QuenvarMaths/FloatEncoder.h>
#include <QuenvarMaths/FloatEncoderVectors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <vector>
#include <xmmintrin.h>

using qvMaths::FloatEncoder;

namespace
{
    uint32_t bitsOf(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    float floatOf(uint32_t bits)
    {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    const float INF = std::numeric_limits<float>::infinity();

    struct HalfCase
    {
        float value;
        uint16_t half;
        float decoded;
    };

    // IEEE 754 binary16 with round to nearest even.
    const HalfCase HALF_CASES[] = {
        {0.0f, 0x0000, 0.0f},
        {-0.0f, 0x8000, -0.0f},
        {1.0f, 0x3C00, 1.0f},
        {-2.0f, 0xC000, -2.0f},
        {0.1f, 0x2E66, 0.0999755859375f},
        {3.14159265f, 0x4248, 3.140625f},
        {65504.0f, 0x7BFF, 65504.0f},
        {65519.0f, 0x7BFF, 65504.0f},
        {65520.0f, 0x7C00, INF},  // the tie between 65504 and 65536 goes to the even pattern: infinity
        {100000.0f, 0x7C00, INF},
        {1.0e10f, 0x7C00, INF},
        {INF, 0x7C00, INF},
        {-INF, 0xFC00, -INF},
        {6.1035156e-05f, 0x0400, 6.103515625e-05f},
        {6.0e-05f, 0x03EF, 1007.0f * 5.9604644775390625e-08f},
        {5.96e-08f, 0x0001, 5.9604644775390625e-08f},
        {2.98e-08f, 0x0000, 0.0f},
        {2.9802322387695312e-08f, 0x0000, 0.0f},  // 2^-25, the tie between 0 and the smallest subnormal
        {2.9802326e-08f, 0x0001, 5.9604644775390625e-08f},  // just above it
        {-5.96e-08f, 0x8001, -5.9604644775390625e-08f},
        {1.0e-08f, 0x0000, 0.0f},
        {1.0e-40f, 0x0000, 0.0f},  // a float subnormal
        {6.1e-05f, 0x03FF, 1023.0f * 5.9604644775390625e-08f},
        {6.102e-05f, 0x0400, 6.103515625e-05f},  // rounds up from the largest subnormal into the normals
        {1.00048828125f, 0x3C00, 1.0f},  // half way between 1 and the next half, to even (down)
        {1.00146484375f, 0x3C02, 1.001953125f},  // half way above an odd pattern, to even (up)
        {2049.0f, 0x6800, 2048.0f},
        {2051.0f, 0x6802, 2052.0f},
    };
}

TEST(FloatEncoderTests, EncodesAndDecodesTheTable)
{
    for (const HalfCase& c : HALF_CASES)
    {
        SCOPED_TRACE(c.value);
        const uint16_t half = FloatEncoder::floatToHalf(c.value);
        EXPECT_EQ(c.half, half);
        EXPECT_EQ(bitsOf(c.decoded), bitsOf(FloatEncoder::halfToFloat(half)));
    }
}

TEST(FloatEncoderTests, NanStaysNanBothWays)
{
    const float nans[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                          floatOf(0x7F800001u)};
    for (float nan : nans)
    {
        const uint16_t half = FloatEncoder::floatToHalf(nan);
        EXPECT_EQ(0x7C00, half & 0x7C00);
        EXPECT_NE(0, half & 0x03FF);
        EXPECT_EQ(bitsOf(nan) >> 31, static_cast<uint32_t>(half >> 15));
        EXPECT_TRUE(std::isnan(FloatEncoder::halfToFloat(half)));
    }
    EXPECT_TRUE(std::isnan(FloatEncoder::halfToFloat(0x7FFF)));
    EXPECT_TRUE(std::isnan(FloatEncoder::halfToFloat(0xFE00)));
}

TEST(FloatEncoderTests, DecodesSubnormalsToTheirValue)
{
    EXPECT_EQ(std::ldexp(1.0f, -14), FloatEncoder::halfToFloat(0x0400));
    EXPECT_EQ(std::ldexp(1023.0f, -24), FloatEncoder::halfToFloat(0x03FF));
    EXPECT_EQ(std::ldexp(1.0f, -24), FloatEncoder::halfToFloat(0x0001));
    EXPECT_EQ(-std::ldexp(512.0f, -24), FloatEncoder::halfToFloat(0x8200));
}

// Every half pattern other than NaN survives decoding and encoding again, and every decoded value is the
// float nearest to itself, so the encoder and decoder agree over the whole half range.
TEST(FloatEncoderTests, EveryHalfRoundTrips)
{
    for (uint32_t pattern = 0; pattern <= 0xFFFF; ++pattern)
    {
        const uint16_t half = static_cast<uint16_t>(pattern);
        const bool isNan = (half & 0x7C00) == 0x7C00 && (half & 0x03FF) != 0;
        if (isNan)
            continue;
        ASSERT_EQ(half, FloatEncoder::floatToHalf(FloatEncoder::halfToFloat(half))) << std::hex << pattern;
    }
}

// Values between two neighbouring halves go to the nearer one.
TEST(FloatEncoderTests, RoundsToTheNearerHalf)
{
    for (uint16_t half = 0x0001; half < 0x7BFF; half = static_cast<uint16_t>(half + 37))
    {
        const float low = FloatEncoder::halfToFloat(half);
        const float high = FloatEncoder::halfToFloat(static_cast<uint16_t>(half + 1));
        const float middle = low + (high - low) * 0.5f;
        EXPECT_EQ(half, FloatEncoder::floatToHalf(std::nextafter(middle, low)));
        EXPECT_EQ(half + 1, FloatEncoder::floatToHalf(std::nextafter(middle, high)));
        EXPECT_EQ((half & 1) ? half + 1 : half, FloatEncoder::floatToHalf(middle));
    }
}

TEST(FloatEncoderTests, ExactHalvesRoundTripAsFloats)
{
    for (float value : {0.5f, 1024.0f, -3.75f, 65504.0f, -65504.0f, 0.000122070312f})
        EXPECT_EQ(value, FloatEncoder::halfToFloat(FloatEncoder::floatToHalf(value)));
}

// The four-lane conversion against the scalar one: every sign, exponent and top fraction bits, with the low bits
// that decide the rounding (each tie and its neighbours for every position a tie can fall on), with and
// without subnormals flushed to zero. (It was also checked once over all 2^32 floats.)
TEST(FloatEncoderTests, TheFourLaneEncoderGivesTheScalarBits)
{
    std::set<uint32_t> rounding;
    for (uint32_t bit = 0; bit < 13; ++bit)
        for (uint32_t low : {1u << bit, (1u << bit) - 1, (1u << bit) + 1})
            for (uint32_t kept = 0; kept < 8; ++kept)
                rounding.insert((low | kept << 13) & 0xFFFFu);
    const std::vector<uint32_t> allLows(rounding.begin(), rounding.end());
    // Flushing could only matter where the subnormal path adds: a few low bits are enough there.
    const std::vector<uint32_t> someLows = {0x0000, 0x0FFF, 0x1000, 0x2000, 0x3000, 0x5000, 0x8000, 0xFFFF};
    const unsigned int control = _mm_getcsr();
    for (const unsigned int flush : {0u, 0x8040u})
    {
        const std::vector<uint32_t>& lows = flush ? someLows : allLows;
        _mm_setcsr(control | flush);
        for (uint32_t high = 0; high <= 0xFFFFu; ++high)
            for (size_t first = 0; first < lows.size(); first += 4)
            {
                uint32_t bits[4];
                for (size_t lane = 0; lane < 4; ++lane)
                    bits[lane] = high << 16 | lows[std::min(first + lane, lows.size() - 1)];
                __m128 values;
                std::memcpy(&values, bits, sizeof values);
                int16_t halves[8];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(halves),
                                 _mm_packs_epi32(qvMaths::floatsToHalves(values), _mm_setzero_si128()));
                for (size_t lane = 0; lane < 4; ++lane)
                    if (static_cast<uint16_t>(halves[lane]) != FloatEncoder::floatToHalf(floatOf(bits[lane])))
                    {
                        _mm_setcsr(control);
                        FAIL() << std::hex << bits[lane] << " gives " << halves[lane] << " flush " << flush;
                    }
            }
    }
    _mm_setcsr(control);
}
