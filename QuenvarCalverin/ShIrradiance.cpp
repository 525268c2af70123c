#include <QuenvarCalverin/ShIrradiance.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/ShIrradianceAvx.h>
#include <QuenvarCalverin/ShIrradianceHelpers.h>
#include <QuenvarCalverin/ShIrradiancePasses.h>
#include <QuenvarCalverin/ShIrradianceRows.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarMaths/FloatEncoder.h>
#include <QuenvarMaths/FloatEncoderVectors.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaTask.h>
#include <QuenvarTasks/ThreadPool.h>

#include <algorithm>
#if defined(QV_SH_IRRADIANCE_AVX)
#include <cpuid.h>
#endif
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <functional>
#include <limits>
#include <thread>
#include <type_traits>
#include <utility>

namespace qvCalverin
{
    namespace
    {
        // π and 4π as single-precision values, as the projection has always used them.
        constexpr double PI_FLOAT = 3.1415927410125732;
        constexpr double FOUR_PI_FLOAT = 12.566370964050293;

        // The cosine lobe's factors divided by π.
        constexpr double BAND_FACTORS[9] = {1.0,        2.0 / 3.0,  2.0 / 3.0,  2.0 / 3.0, 0.25,
                                            0.25,       0.25,       0.25,       0.25};

        // Reads and writes one element; integer writes saturate, then truncate toward zero.
        template <class T>
        struct Element
        {
            static double read(const unsigned char* at)
            {
                T value;
                std::memcpy(&value, at, sizeof(T));
                return static_cast<double>(value);
            }
            using Stored = T;
            static Stored encode(double value)
            {
                if constexpr (std::is_floating_point_v<T>)
                    return static_cast<T>(value);
                else
                    return static_cast<T>(std::clamp(value, static_cast<double>(std::numeric_limits<T>::lowest()),
                                                     static_cast<double>(std::numeric_limits<T>::max())));
            }
        };

        struct HalfTag
        {
        };
        template <>
        struct Element<HalfTag>
        {
            static double read(const unsigned char* at)
            {
                uint16_t half;
                std::memcpy(&half, at, sizeof half);
                return table()[half];
            }
            // Every half's value, made once: a look-up is cheaper than the conversion per element.
            static const float* table()
            {
                static const std::vector<float> values = [] {
                    std::vector<float> all(65536);
                    for (uint32_t half = 0; half < all.size(); ++half)
                        all[half] = qvMaths::FloatEncoder::halfToFloat(static_cast<uint16_t>(half));
                    return all;
                }();
                return values.data();
            }
            using Stored = uint16_t;
            static Stored encode(double value) { return qvMaths::FloatEncoder::floatToHalf(static_cast<float>(value)); }
        };

        template <class T>
        constexpr size_t elementSize()
        {
            return sizeof(typename Element<T>::Stored);
        }

        // The monomials of degree at most 2 of a texel's direction (see WEIGHTS).
        constexpr int MONOMIALS = 10;
        enum Monomial
        {
            M_1, M_X, M_Y, M_Z, M_XY, M_YZ, M_ZX, M_XX, M_YY, M_ZZ
        };
        // Along a row every monomial is a sum of terms, each a weight times a factor of the row, and the
        // factors are combinations of a few values of the row that a layout names (its row values, the first
        // of them 1): a cube face's 1, t, t², an equirectangular map's 1 and products of sin θ and cos θ. A
        // term is one weight times one row value times a constant.
        struct Term
        {
            int monomial;
            int weight;
            int rowValue;
            double coefficient;
        };
        constexpr int MOST_TERMS = 16;
        struct SliceTerms
        {
            Term terms[MOST_TERMS];
            int count = 0;

            void add(int monomial, int weight, int rowValue, double coefficient)
            {
                terms[count++] = {monomial, weight, rowValue, coefficient};
            }
        };

        // Which coordinates each product monomial multiplies, in the monomials' order.
        constexpr int PRODUCT_AXES[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 0}, {1, 1}, {2, 2}};

        // The basis functions as combinations of the monomials.
        std::array<std::array<double, MONOMIALS>, 9> basisOfMonomials()
        {
            constexpr double c0 = 0.28209478329945054, c1 = 0.4886025051046183, c2 = 1.0925484153906144,
                             c3 = 0.3153915608642352, c4 = 0.5462742076953072;
            std::array<std::array<double, MONOMIALS>, 9> b{};
            b[0][M_1] = c0;
            b[1][M_Y] = c1;
            b[2][M_Z] = c1;
            b[3][M_X] = c1;
            b[4][M_XY] = c2;
            b[5][M_YZ] = c2;
            b[6][M_ZZ] = 2 * c3, b[6][M_XX] = -c3, b[6][M_YY] = -c3;
            b[7][M_ZX] = c2;
            b[8][M_XX] = c4, b[8][M_YY] = -c4;
            return b;
        }

        // Two weights, one to a lane, stored four times each at two columns' copies.
        inline void putCopies(double* at, __m128d values, bool both)
        {
            const __m128d first = _mm_unpacklo_pd(values, values);
            _mm_store_pd(at, first);
            _mm_store_pd(at + 2, first);
            if (both)
            {
                const __m128d second = _mm_unpackhi_pd(values, values);
                _mm_store_pd(at + 4, second);
                _mm_store_pd(at + 6, second);
            }
        }

        inline void putCopies(float* at, __m128d values, bool both)
        {
            const __m128 singles = _mm_cvtpd_ps(values);
            _mm_store_ps(at, _mm_shuffle_ps(singles, singles, _MM_SHUFFLE(0, 0, 0, 0)));
            if (both)
                _mm_store_ps(at + 4, _mm_shuffle_ps(singles, singles, _MM_SHUFFLE(1, 1, 1, 1)));
        }

        // The stored values of one row at the columns of a ColumnFold, as FoldedWeights, kept as the row
        // kernels' Scalar.
        template <class Scalar>
        struct RowWeights
        {
            struct alignas(4 * sizeof(Scalar)) Copies
            {
                Scalar lanes[4];
            };
            // One column more than the fold's, left zero: a register of two columns reads it beside the last.
            std::vector<Copies> storage;
            size_t stride;
            const Scalar* w[STORED];

            explicit RowWeights(unsigned int columns)
            : storage(size_t(columns + 1) * STORED)
            , stride(columns + 1)
            {
                for (int i = 0; i < STORED; ++i)
                    w[i] = storage[size_t(i) * stride].lanes;
            }

            // The values of two columns, one to a lane; the second is left out past the last column.
            void put(unsigned int column, unsigned int columns, const __m128d (&values)[STORED])
            {
                for (int i = 0; i < STORED; ++i)
                    putCopies(storage[size_t(i) * stride + column].lanes, values[i], column + 1 < columns);
            }

            // The values of four columns, one to a lane of a single-precision register, those past the last
            // column left out; for Scalar float only, which keeps them as they are.
            void put(unsigned int column, unsigned int columns, const __m128 (&values)[STORED])
            {
                static_assert(std::is_same_v<Scalar, float>);
                for (int i = 0; i < STORED; ++i)
                {
                    Scalar* at = storage[size_t(i) * stride + column].lanes;
                    const __m128 v = values[i];
                    _mm_store_ps(at, _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)));
                    if (column + 1 < columns)
                        _mm_store_ps(at + 4, _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)));
                    if (column + 2 < columns)
                        _mm_store_ps(at + 8, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)));
                    if (column + 3 < columns)
                        _mm_store_ps(at + 12, _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)));
                }
            }
        };

        // A cube face's texel (column, row) looks along (s, t, 1) / length in the face's own frame, with
        // s = 2 column / width − 1 and t = 2 row / height − 1. With l = 1 / length the stored values are
        // e = l and o = s l; the face frame's coordinates are a = o, b = t e, c = e, and a² = s² l² is
        // 1 − (1 + t²) l².
        struct CubeLayout
        {
            static constexpr bool WEIGHTS_BY_ROW = true;
            unsigned int width, height;

            // Four columns to a single-precision register, the precision the weights are kept in: square
            // roots and divisions are most of this.
            template <class Scalar>
            void weights(unsigned int row, RowWeights<Scalar>& out) const
            {
                const double t = 2.0 * row / height - 1.0;
                const __m128 tt = _mm_set1_ps(static_cast<float>(t * t)), one = _mm_set1_ps(1.0f),
                             step = _mm_set1_ps(static_cast<float>(2.0 / width));
                const unsigned int columns = ColumnFold{width}.columns();
                for (unsigned int column = 0; column < columns; column += 4)
                {
                    const __m128i at = _mm_add_epi32(_mm_set1_epi32(int(column)), _mm_setr_epi32(0, 1, 2, 3));
                    const __m128 s = _mm_sub_ps(_mm_mul_ps(_mm_cvtepi32_ps(at), step), one);
                    const __m128 ss = _mm_mul_ps(s, s);
                    const __m128 l = _mm_div_ps(one, _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(ss, tt), one)));
                    const __m128 values[STORED] = {l, _mm_mul_ps(s, l)};
                    if constexpr (std::is_same_v<Scalar, float>)
                    {
                        // Single precision already: no trip through double precision and back.
                        out.put(column, columns, values);
                        continue;
                    }
                    __m128d low[STORED], high[STORED];
                    for (int i = 0; i < STORED; ++i)
                    {
                        low[i] = _mm_cvtps_pd(values[i]);
                        high[i] = _mm_cvtps_pd(_mm_movehl_ps(values[i], values[i]));
                    }
                    out.put(column, columns, low);
                    if (column + 2 < columns)
                        out.put(column + 2, columns, high);
                }
            }

            // The row values 1, t, t².
            static constexpr int ROW_VALUES = 3;
            void rowValues(unsigned int row, double (&values)[ROW_VALUES]) const
            {
                const double t = 2.0 * row / height - 1.0;
                values[0] = 1.0;
                values[1] = t;
                values[2] = t * t;
            }

            // What every row of each face has in common, worked out once: the rows differ only in t.
            static const std::array<SliceTerms, 6>& faceTerms()
            {
                static const std::array<SliceTerms, 6> faces = [] {
                    // The terms of the face frame's coordinates a = o, b = t e, c = e, and of their products,
                    // with the power of t of each.
                    struct Local
                    {
                        int weight;
                        int power;
                        double coefficient;
                    };
                    struct Combination
                    {
                        Local terms[3];
                        int count;
                    };
                    const Combination local[3] = {{{{W_O, 0, 1}}, 1}, {{{W_E, 1, 1}}, 1}, {{{W_E, 0, 1}}, 1}};
                    const Combination aa = {{{W_ONE, 0, 1}, {W_EE, 0, -1}, {W_EE, 2, -1}}, 3};
                    const Combination ab = {{{W_OE, 1, 1}}, 1}, ac = {{{W_OE, 0, 1}}, 1};
                    const Combination bb = {{{W_EE, 2, 1}}, 1}, bc = {{{W_EE, 1, 1}}, 1}, cc = {{{W_EE, 0, 1}}, 1};
                    const Combination localProduct[3][3] = {{aa, ab, ac}, {ab, bb, bc}, {ac, bc, cc}};
                    // Which face coordinate, and its sign, each of x, y, z is (see getCubeTexelDirection).
                    constexpr int A = 0, B = 1, C = 2;
                    constexpr int frame[6][3][2] = {{{C, 1}, {B, -1}, {A, 1}},  {{C, -1}, {B, -1}, {A, -1}},
                                                    {{A, -1}, {C, 1}, {B, 1}},  {{A, -1}, {C, -1}, {B, -1}},
                                                    {{A, -1}, {B, -1}, {C, 1}}, {{A, 1}, {B, -1}, {C, -1}}};
                    std::array<SliceTerms, 6> all{};
                    for (int face = 0; face < 6; ++face)
                    {
                        const auto& axes = frame[face];
                        SliceTerms& terms = all[face];
                        const auto add = [&](int monomial, const Combination& combination, int sign) {
                            for (int n = 0; n < combination.count; ++n)
                            {
                                const Local& term = combination.terms[n];
                                terms.add(monomial, term.weight, term.power, sign * term.coefficient);
                            }
                        };
                        add(M_1, {{{W_ONE, 0, 1}}, 1}, 1);
                        for (int i = 0; i < 3; ++i)
                            add(M_X + i, local[axes[i][0]], axes[i][1]);
                        for (int k = 0; k < 6; ++k)
                        {
                            const int i = PRODUCT_AXES[k][0], j = PRODUCT_AXES[k][1];
                            add(M_XY + k, localProduct[axes[i][0]][axes[j][0]], axes[i][1] * axes[j][1]);
                        }
                    }
                    return all;
                }();
                return faces;
            }

            const SliceTerms& sliceTerms(size_t face) const { return faceTerms()[face < 6 ? face : 5]; }
        };

        // An equirectangular texel looks along (sin θ cos φ, sin θ sin φ, cos θ), θ = π row / height and
        // φ = 2π column / width: the stored values are e = cos φ and o = sin φ, the same on every row, and
        // sin² φ is 1 − cos² φ.
        struct SphericalLayout
        {
            static constexpr bool WEIGHTS_BY_ROW = false;
            unsigned int width, height;

            template <class Scalar>
            void weights(unsigned int, RowWeights<Scalar>& out) const
            {
                const unsigned int columns = ColumnFold{width}.columns();
                for (unsigned int column = 0; column < columns; column += 2)
                {
                    double value[2][STORED];
                    for (unsigned int lane = 0; lane < 2; ++lane)
                    {
                        const double phi = 2.0 * PI_FLOAT * (column + lane) / width;
                        value[lane][0] = std::cos(phi);
                        value[lane][1] = std::sin(phi);
                    }
                    __m128d values[STORED];
                    for (int i = 0; i < STORED; ++i)
                        values[i] = _mm_set_pd(value[1][i], value[0][i]);
                    out.put(column, columns, values);
                }
            }

            // The row values 1, sin θ, cos θ, sin² θ, sin θ cos θ, cos² θ.
            static constexpr int ROW_VALUES = 6;
            void rowValues(unsigned int row, double (&values)[ROW_VALUES]) const
            {
                const double theta = PI_FLOAT * row / height;
                const double st = std::sin(theta), ct = std::cos(theta);
                const double all[ROW_VALUES] = {1.0, st, ct, st * st, st * ct, ct * ct};
                std::copy(all, all + ROW_VALUES, values);
            }

            const SliceTerms& sliceTerms(size_t) const
            {
                static const SliceTerms terms = [] {
                    constexpr int ONE = 0, ST = 1, CT = 2, ST2 = 3, ST_CT = 4, CT2 = 5;
                    SliceTerms all;
                    all.add(M_1, W_ONE, ONE, 1);
                    all.add(M_X, W_E, ST, 1);
                    all.add(M_Y, W_O, ST, 1);
                    all.add(M_Z, W_ONE, CT, 1);
                    all.add(M_XY, W_OE, ST2, 1);
                    all.add(M_YZ, W_O, ST_CT, 1);
                    all.add(M_ZX, W_E, ST_CT, 1);
                    all.add(M_XX, W_EE, ST2, 1);
                    all.add(M_YY, W_ONE, ST2, 1);
                    all.add(M_YY, W_EE, ST2, -1);
                    all.add(M_ZZ, W_ONE, CT2, 1);
                    return all;
                }();
                return terms;
            }
        };

        // The element-wise operations of SSE2 registers of either precision.
        inline __m128d addRegisters(__m128d a, __m128d b) { return _mm_add_pd(a, b); }
        inline __m128 addRegisters(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
        inline __m128d subtractRegisters(__m128d a, __m128d b) { return _mm_sub_pd(a, b); }
        inline __m128 subtractRegisters(__m128 a, __m128 b) { return _mm_sub_ps(a, b); }
        inline __m128d zeroRegister(__m128d) { return _mm_setzero_pd(); }
        inline __m128 zeroRegister(__m128) { return _mm_setzero_ps(); }

        template <class Scalar>
        struct SseRegister;
        template <>
        struct SseRegister<double>
        {
            using Type = __m128d;
        };
        template <>
        struct SseRegister<float>
        {
            using Type = __m128;
        };

        // A vector of two SSE2 registers of Scalar lanes, operated on side by side.
        template <class ScalarType>
        struct RegisterPairLanes
        {
            using Scalar = ScalarType;
            using Register = typename SseRegister<Scalar>::Type;
            struct Vector
            {
                Register first, second;
            };
            static Vector zero() { return {zeroRegister(Register{}), zeroRegister(Register{})}; }
            static Vector add(Vector a, Vector b)
            {
                return {addRegisters(a.first, b.first), addRegisters(a.second, b.second)};
            }
            static Vector sub(Vector a, Vector b)
            {
                return {subtractRegisters(a.first, b.first), subtractRegisters(a.second, b.second)};
            }
        };

        // Two-lane double registers: a texel's red and green in the first, its blue and a fourth lane in the
        // second.
        struct Sse2Lanes : RegisterPairLanes<double>
        {
            static constexpr unsigned int COLUMNS = 1;
            static Vector keepFirst(Vector updated, Vector) { return updated; }
            static Vector broadcast(const double (&values)[4]) { return load(values); }
            static void total(Vector value, double (&values)[4]) { store(value, values); }
            static Vector mul(Vector a, const double* weight)
            {
                const __m128d both = _mm_load_pd(weight);
                return {_mm_mul_pd(a.first, both), _mm_mul_pd(a.second, both)};
            }
            static Vector load(const double* values) { return {_mm_loadu_pd(values), _mm_loadu_pd(values + 2)}; }
            static void store(Vector value, double* values)
            {
                _mm_storeu_pd(values, value.first);
                _mm_storeu_pd(values + 2, value.second);
            }
        };
        using Rgba = Sse2Lanes::Vector;

        // Single-precision registers, two texels to a vector, the second one in a register of its own; the
        // four-channel float and half-float texels go through them, at half the double registers' work.
        struct Sse2FloatLanes : RegisterPairLanes<float>
        {
            static constexpr unsigned int COLUMNS = 2;
            static Vector mul(Vector a, const float* weight)
            {
                return {_mm_mul_ps(a.first, _mm_load_ps(weight)), _mm_mul_ps(a.second, _mm_load_ps(weight + 4))};
            }
            static Vector keepFirst(Vector updated, Vector old) { return {updated.first, old.second}; }
            static Vector broadcast(const double (&values)[4])
            {
                const __m128 singles =
                    _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(values)), _mm_cvtpd_ps(_mm_loadu_pd(values + 2)));
                return {singles, singles};
            }
            static void total(Vector value, double (&values)[4])
            {
                _mm_storeu_pd(values, _mm_add_pd(_mm_cvtps_pd(value.first), _mm_cvtps_pd(value.second)));
                _mm_storeu_pd(values + 2, _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(value.first, value.first)),
                                                     _mm_cvtps_pd(_mm_movehl_ps(value.second, value.second))));
            }
        };

        // The loads and stores of texels one to a vector, from what Texels reads and writes of one texel.
        template <class Texels>
        struct OneTexelVectors
        {
            template <class Texel>
            auto loadOne(const Texel* texel) const
            {
                return static_cast<const Texels&>(*this).load(texel);
            }
            template <class Texel>
            auto loadReversed(const Texel* texel) const
            {
                return static_cast<const Texels&>(*this).load(texel);
            }
            template <class Texel, class Vector>
            void storeOne(Texel* texel, const Vector& value) const
            {
                static_cast<const Texels&>(*this).store(texel, value);
            }
            template <class Texel, class Vector>
            void storeReversed(Texel* texel, const Vector& value) const
            {
                static_cast<const Texels&>(*this).store(texel, value);
            }
        };

        // Texels read and written element by element: any element type, any number of channels.
        template <class T>
        struct ElementTexels : OneTexelVectors<ElementTexels<T>>
        {
            using Lanes = Sse2Lanes;
            using Stored = typename Element<T>::Stored;
            unsigned int channels = 4;

            explicit ElementTexels(unsigned int texelChannels) : channels(texelChannels) {}

            size_t texelBytes() const { return sizeof(Stored) * channels; }

            Rgba load(const unsigned char* texel) const
            {
                return {_mm_set_pd(Element<T>::read(texel + sizeof(Stored)), Element<T>::read(texel)),
                        _mm_set_pd(0.0, Element<T>::read(texel + 2 * sizeof(Stored)))};
            }

            // The elements after the fourth are zero.
            void store(unsigned char* texel, const Rgba& value) const
            {
                double rgba[4];
                Lanes::store(value, rgba);
                for (unsigned int channel = 0; channel < channels; ++channel)
                {
                    const Stored element = channel < 4 ? Element<T>::encode(rgba[channel]) : Stored(0);
                    std::memcpy(texel + sizeof(Stored) * channel, &element, sizeof element);
                }
            }
        };

        // A texel of four floats as a register's four lanes.
        struct FloatTexelFormat
        {
            static __m128 loadTexel(const unsigned char* texel)
            {
                return _mm_loadu_ps(reinterpret_cast<const float*>(texel));
            }
            static void storeTexel(unsigned char* texel, __m128 value)
            {
                _mm_storeu_ps(reinterpret_cast<float*>(texel), value);
            }
        };

        // A texel of four half floats as a register's four lanes: read through the table of every half's value,
        // written through the four-lane conversion.
        struct HalfTexelFormat
        {
            static __m128 loadTexel(const unsigned char* texel)
            {
                const float* values = Element<HalfTag>::table();
                uint16_t half[4];
                std::memcpy(half, texel, sizeof half);
                return _mm_setr_ps(values[half[0]], values[half[1]], values[half[2]], values[half[3]]);
            }
            static void storeTexel(unsigned char* texel, __m128 value)
            {
                const __m128i halves = qvMaths::floatsToHalves(value);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(texel), _mm_packs_epi32(halves, halves));
            }
        };

        // Four-channel texels of one format on the single-precision registers, two at a time.
        template <class Format, size_t TEXEL_BYTES>
        struct FloatLaneTexels
        {
            using Lanes = Sse2FloatLanes;
            using Vector = Lanes::Vector;

            size_t texelBytes() const { return TEXEL_BYTES; }
            Vector load(const unsigned char* texel) const
            {
                return {Format::loadTexel(texel), Format::loadTexel(texel + TEXEL_BYTES)};
            }
            Vector loadReversed(const unsigned char* texel) const
            {
                return {Format::loadTexel(texel + TEXEL_BYTES), Format::loadTexel(texel)};
            }
            Vector loadOne(const unsigned char* texel) const { return {Format::loadTexel(texel), _mm_setzero_ps()}; }
            void store(unsigned char* texel, const Vector& value) const
            {
                Format::storeTexel(texel, value.first);
                Format::storeTexel(texel + TEXEL_BYTES, value.second);
            }
            void storeReversed(unsigned char* texel, const Vector& value) const
            {
                Format::storeTexel(texel, value.second);
                Format::storeTexel(texel + TEXEL_BYTES, value.first);
            }
            void storeOne(unsigned char* texel, const Vector& value) const { Format::storeTexel(texel, value.first); }
        };
        using FloatTexels = FloatLaneTexels<FloatTexelFormat, 4 * sizeof(float)>;
        using HalfTexels = FloatLaneTexels<HalfTexelFormat, 4 * sizeof(uint16_t)>;

        // The row work over the texels of one format, on SSE2 registers.
        template <class Texels>
        struct Sse2Rows
        {
            using Scalar = typename Texels::Lanes::Scalar;
            Texels texels;

            size_t texelBytes() const { return texels.texelBytes(); }
            void sums(const unsigned char* line, unsigned int width, FoldedWeights<Scalar> w,
                      double (&out)[WEIGHTS][4], const unsigned char* next) const
            {
                rowSums(texels, line, width, w, out, next);
            }
            void evaluate(unsigned char* line, unsigned int width, FoldedWeights<Scalar> w,
                          const double (&factor)[WEIGHTS][4], const unsigned char* next) const
            {
                evaluateRow(texels, line, width, w, factor, next);
            }
        };

#if defined(QV_SH_IRRADIANCE_AVX)
        // The same on AVX registers, two texels to one, where the processor has them (and the half-float
        // conversions).
        bool hasAvx()
        {
            static const bool has = [] {
                unsigned int a = 0, b = 0, c = 0, d = 0;
                constexpr unsigned int OSXSAVE = 1u << 27, AVX = 1u << 28, F16C = 1u << 29;
                if (!__get_cpuid(1, &a, &b, &c, &d) || (c & (OSXSAVE | AVX | F16C)) != (OSXSAVE | AVX | F16C))
                    return false;
                // The system must also save the upper halves of the registers.
                unsigned int low = 0, high = 0;
                __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
                return (low & 6u) == 6u;
            }();
            return has;
        }

        template <size_t TEXEL_BYTES,
                  void (*SUMS)(const unsigned char*, unsigned int, FoldedWeights<float>, double (&)[WEIGHTS][4],
                               const unsigned char*),
                  void (*EVALUATE)(unsigned char*, unsigned int, FoldedWeights<float>, const double (&)[WEIGHTS][4],
                                   const unsigned char*)>
        struct AvxRows
        {
            using Scalar = float;
            size_t texelBytes() const { return TEXEL_BYTES; }
            void sums(const unsigned char* line, unsigned int width, FoldedWeights<float> w,
                      double (&out)[WEIGHTS][4], const unsigned char* next) const
            {
                SUMS(line, width, w, out, next);
            }
            void evaluate(unsigned char* line, unsigned int width, FoldedWeights<float> w,
                          const double (&factor)[WEIGHTS][4], const unsigned char* next) const
            {
                EVALUATE(line, width, w, factor, next);
            }
        };
        using AvxFloatRows =
            AvxRows<4 * sizeof(float), shIrradianceAvx::floatRowSums, shIrradianceAvx::floatEvaluateRow>;
        using AvxHalfRows =
            AvxRows<4 * sizeof(uint16_t), shIrradianceAvx::halfRowSums, shIrradianceAvx::halfEvaluateRow>;
#else
        // No AVX rows in this build.
        using AvxFloatRows = void;
        using AvxHalfRows = void;
#endif

        // Rows are shared out in blocks of this many folded rows (see forFoldedRow), the same blocks whatever the
        // number of threads, and the blocks' sums are added in block order: the result never depends on how many
        // threads took part.
        constexpr unsigned int ROWS_PER_BLOCK = 4;

        // Rows r and height − r of a cube face look in directions mirrored in t, and the weights depend on t only
        // through t², so the two share the weights of row r: the rows are folded as the columns are, and the
        // weights are worked out for the folded rows 0 to height / 2 only (an equirectangular map's are the same
        // on every row anyway). Calls each(row) for the folded row and for its partner, if it has one.
        template <class Each>
        void forFoldedRow(unsigned int height, unsigned int folded, const Each& each)
        {
            each(folded);
            if (folded >= 1 && folded < ColumnFold{height}.pairEnd())
                each(height - folded);
        }
        // Below this many texels a computation stays on the calling thread: waking helpers costs more than
        // they would save.
        constexpr size_t MIN_SHARED_TEXELS = size_t(1) << 14;

        // The helper threads of large computations: one pool for the process, with a thread for every core
        // beside the caller's, made at the first large computation and kept until the process ends, so that
        // no computation pays for starting threads and no thread is joined while the library unloads.
        qvTasks::ThreadPool* helperPool()
        {
            static qvTasks::ThreadPool* const pool = [] {
                const unsigned int cores = std::thread::hardware_concurrency();
                return cores > 1 ? new qvTasks::ThreadPool(std::min(cores - 1, 15u)) : nullptr;
            }();
            return pool;
        }

        // The helpers of one computation and the count that it teaches how many helpers pay (none for a
        // computation left to the caller).
        struct SharedThreads
        {
            uint32_t helpers = 0;
            ShIrradianceStartHelper startHelper;
            ShIrradianceHelpers* policy = nullptr;
        };

        SharedThreads threadsFor(size_t texels)
        {
            qvTasks::ThreadPool* pool = texels < MIN_SHARED_TEXELS ? nullptr : helperPool();
            if (pool == nullptr)
                return {};
            static ShIrradianceHelpers policy(pool->getThreadCount());
            return {policy.next(),
                    [pool](std::function<void()> share) {
                        pool->addTask(qvMemory::makeUnique<qvTasks::LambdaTask>(std::move(share)));
                    },
                    &policy};
        }

        // moments[j][c]: the sum over the texels of monomial j times channel c.
        struct Moments
        {
            double values[MONOMIALS][3] = {};
        };

        // Calls each(slice, row, row values, weights, next line) for every row of every slice that the folded
        // rows [first, end) stand for, the weights worked out once for a folded row, the row values once for a
        // row; the next line is that of the row that comes next, or the row's own after the block's last.
        template <class Scalar, class Layout, class Each>
        void forRowsOfBlock(const ShSourceShape& shape, const std::vector<TextureSliceCopy>& slices,
                            const Layout& layout, unsigned int first, unsigned int end, const Each& each)
        {
            const auto lineOf = [&](size_t slice, unsigned int row) {
                return slices[slice].bytes.getData() + size_t(row) * slices[slice].rowPitch;
            };
            RowWeights<Scalar> weights(ColumnFold{shape.width}.columns());
            for (unsigned int folded = first; folded < end; ++folded)
            {
                if (Layout::WEIGHTS_BY_ROW || folded == first)
                    layout.weights(folded, weights);
                const bool paired = folded >= 1 && folded < ColumnFold{shape.height}.pairEnd();
                forFoldedRow(shape.height, folded, [&](unsigned int row) {
                    double values[Layout::ROW_VALUES];
                    layout.rowValues(row, values);
                    // After the last slice, the partner row, else the next folded row.
                    const unsigned int nextRow = row == folded && paired ? shape.height - folded : folded + 1;
                    for (size_t slice = 0; slice < slices.size(); ++slice)
                    {
                        const unsigned char* next = slice + 1 < slices.size() ? lineOf(slice + 1, row)
                                                    : nextRow == folded + 1 && nextRow >= end ? lineOf(slice, row)
                                                                                             : lineOf(0, nextRow);
                        each(slice, row, values, weights.w, next);
                    }
                });
            }
        }

        // Per slice, the sums of a pass for every weight and row value (a block's row sums times the row
        // values, or the evaluation's factors as combinations of the row values), four lanes each.
        template <class Layout>
        struct ByRowValue
        {
            struct Slice
            {
                double values[Layout::ROW_VALUES][WEIGHTS][4] = {};
            };
            std::vector<Slice> slices;

            explicit ByRowValue(size_t count) : slices(count) {}
        };

        // The moments of the folded rows [first, end) of every slice: the row sums are gathered by row value,
        // and turned into moments once for the block.
        template <class Rows, class Layout>
        void projectRows(const ShSourceShape& shape, const std::vector<TextureSliceCopy>& slices, const Layout& layout,
                         const Rows& rows, unsigned int first, unsigned int end, Moments& blockMoments)
        {
            constexpr int VALUES = Layout::ROW_VALUES;
            ByRowValue<Layout> gathered(slices.size());
            forRowsOfBlock<typename Rows::Scalar>(
                shape, slices, layout, first, end,
                [&](size_t slice, unsigned int row, const double (&values)[VALUES],
                    FoldedWeights<typename Rows::Scalar> w, const unsigned char* next) {
                    double sums[WEIGHTS][4];
                    rows.sums(slices[slice].bytes.getData() + size_t(row) * slices[slice].rowPitch, shape.width, w,
                              sums, next);
                    auto& into = gathered.slices[slice].values;
                    for (int i = 0; i < WEIGHTS; ++i)
                        for (int lane = 0; lane < 4; ++lane)
                            into[0][i][lane] += sums[i][lane];
                    for (int k = 1; k < VALUES; ++k)
                        for (int i = 0; i < WEIGHTS; ++i)
                            for (int lane = 0; lane < 4; ++lane)
                                into[k][i][lane] += values[k] * sums[i][lane];
                });
            // Summed here, stored once: the blocks' moments lie side by side in memory.
            Moments moments;
            for (size_t slice = 0; slice < slices.size(); ++slice)
            {
                const SliceTerms& terms = layout.sliceTerms(slice);
                const auto& sums = gathered.slices[slice].values;
                for (int n = 0; n < terms.count; ++n)
                {
                    const Term& term = terms.terms[n];
                    for (int channel = 0; channel < 3; ++channel)
                        moments.values[term.monomial][channel] +=
                            term.coefficient * sums[term.rowValue][term.weight][channel];
                }
            }
            blockMoments = moments;
        }

        // The blocks' moments added in block order, the coefficients, then the irradiance over π as a
        // combination of monomials.
        void irradianceOf(const std::vector<Moments>& blockMoments, double texels, double (&irradiance)[MONOMIALS][3])
        {
            Moments moments;
            for (const Moments& block : blockMoments)
                for (int j = 0; j < MONOMIALS; ++j)
                    for (int channel = 0; channel < 3; ++channel)
                        moments.values[j][channel] += block.values[j][channel];
            static const auto basis = basisOfMonomials();
            const double weight = FOUR_PI_FLOAT / texels;
            for (int k = 0; k < 9; ++k)
                for (int channel = 0; channel < 3; ++channel)
                {
                    double coefficient = 0.0;
                    for (int j = 0; j < MONOMIALS; ++j)
                        coefficient += basis[k][j] * moments.values[j][channel];
                    coefficient *= weight * BAND_FACTORS[k];
                    for (int j = 0; j < MONOMIALS; ++j)
                        irradiance[j][channel] += coefficient * basis[k][j];
                }
        }

        // The evaluation's factors of every slice by row value: the factor of weight i along a row is the sum
        // over k of row value k times factors[k][i]. The fourth element comes out as the scale: its factors
        // are the scale (row value 1, weight 1) and zeros.
        template <class Layout>
        void evaluationFactors(const ShSourceShape& shape, const Layout& layout,
                               const double (&irradiance)[MONOMIALS][3], ByRowValue<Layout>& factors)
        {
            for (size_t slice = 0; slice < factors.slices.size(); ++slice)
            {
                auto& into = factors.slices[slice].values;
                const SliceTerms& terms = layout.sliceTerms(slice);
                for (int n = 0; n < terms.count; ++n)
                {
                    const Term& term = terms.terms[n];
                    for (int channel = 0; channel < 3; ++channel)
                        into[term.rowValue][term.weight][channel] += term.coefficient * irradiance[term.monomial][channel];
                }
                into[0][W_ONE][3] = shape.scale;
            }
        }

        // Writes the irradiance of the folded rows [first, end) of every slice over the slice's own bytes, the fourth
        // element the shape's scale, the row padding zero.
        template <class Rows, class Layout>
        void evaluateRows(const ShSourceShape& shape, std::vector<TextureSliceCopy>& slices, const Layout& layout,
                          const Rows& rows, const ByRowValue<Layout>& factors, unsigned int first, unsigned int end)
        {
            constexpr int VALUES = Layout::ROW_VALUES;
            const size_t rowBytes = rows.texelBytes() * shape.width;
            forRowsOfBlock<typename Rows::Scalar>(
                shape, slices, layout, first, end,
                [&](size_t slice, unsigned int row, const double (&values)[VALUES],
                    FoldedWeights<typename Rows::Scalar> w, const unsigned char* next) {
                    const auto& of = factors.slices[slice].values;
                    double factor[WEIGHTS][4];
                    for (int i = 0; i < WEIGHTS; ++i)
                        for (int lane = 0; lane < 4; ++lane)
                        {
                            double sum = of[0][i][lane];
                            for (int k = 1; k < VALUES; ++k)
                                sum += values[k] * of[k][i][lane];
                            factor[i][lane] = sum;
                        }
                    unsigned char* line = slices[slice].bytes.getData() + size_t(row) * slices[slice].rowPitch;
                    rows.evaluate(line, shape.width, w, factor, next);
                    std::memset(line + rowBytes, 0, slices[slice].rowPitch - rowBytes);
                });
        }

        // Projection onto the basis, then evaluation for every texel, over one element type and one layout.
        // The slice's element values are used as they are: the scale of 8-bit values cancels between the
        // two passes. The output of each slice is written over the slice's own copy, whose pages the copy
        // has just made resident: fresh pages would cost more to fault in than the whole computation.
        template <class Rows, class Layout>
        std::vector<qvMemory::Buffer> compute(const ShSourceShape& shape, std::vector<TextureSliceCopy>& slices,
                                              const Layout& layout, const Rows& rows)
        {
            using Clock = std::chrono::steady_clock;
            const unsigned int foldedRows = ColumnFold{shape.height}.columns();
            const unsigned int blocks = (foldedRows + ROWS_PER_BLOCK - 1) / ROWS_PER_BLOCK;
            const auto rowsOf = [&](uint32_t block) {
                return std::make_pair(block * ROWS_PER_BLOCK, std::min(foldedRows, (block + 1) * ROWS_PER_BLOCK));
            };
            const SharedThreads threads = threadsFor(slices.size() * shape.height * size_t(shape.width));
            std::vector<Moments> blockMoments(blocks);
            ByRowValue<Layout> factors(slices.size());
            const ShIrradiancePassWork work{
                [&](uint32_t block) {
                    const auto range = rowsOf(block);
                    projectRows(shape, slices, layout, rows, range.first, range.second, blockMoments[block]);
                },
                [&] {
                    double irradiance[MONOMIALS][3] = {};
                    irradianceOf(blockMoments, double(slices.size()) * double(shape.height) * double(shape.width),
                                 irradiance);
                    evaluationFactors(shape, layout, irradiance, factors);
                },
                [&](uint32_t block) {
                    const auto range = rowsOf(block);
                    evaluateRows(shape, slices, layout, rows, factors, range.first, range.second);
                }};
            const Clock::time_point start = Clock::now();
            const Clock::duration slept = runShIrradiancePasses(blocks, threads.helpers, threads.startHelper, work);
            if (threads.policy != nullptr)
                threads.policy->learn(std::chrono::duration<double>(slept).count(),
                                      std::chrono::duration<double>(Clock::now() - start).count());

            std::vector<qvMemory::Buffer> outputs;
            for (TextureSliceCopy& slice : slices)
            {
                // Past the rows the output is zero, and a copy longer than its byte size hands out only that.
                const size_t rowsEnd = size_t(slice.rowPitch) * shape.height;
                std::memset(slice.bytes.getData() + rowsEnd, 0, slice.byteSize - rowsEnd);
                if (slice.bytes.getSize() != slice.byteSize)
                    slice.bytes = qvMemory::Buffer(slice.bytes.getData(), slice.byteSize);
                outputs.push_back(std::move(slice.bytes));
            }
            return outputs;
        }

        // Every slice must hold the rows the shape describes, else nothing is computed.
        bool slicesCover(const ShSourceShape& shape, const std::vector<TextureSliceCopy>& slices, size_t size)
        {
            if (shape.channels < 3 || shape.width == 0 || shape.height == 0)
                return false;
            for (const TextureSliceCopy& slice : slices)
                if (slice.rowPitch < size * shape.channels * shape.width || slice.byteSize < slice.rowPitch * shape.height ||
                    slice.bytes.getSize() < slice.byteSize)
                    return false;
            return true;
        }

        // The AVX rows where the processor has them, else the SSE2 ones: both give the same bits.
        template <class AvxRowsOfFormat, class Sse2Texels, class Layout>
        std::vector<qvMemory::Buffer> computeFastest(const ShSourceShape& shape, std::vector<TextureSliceCopy>& slices,
                                                     const Layout& layout)
        {
#if defined(QV_SH_IRRADIANCE_AVX)
            if (hasAvx())
                return compute(shape, slices, layout, AvxRowsOfFormat{});
#endif
            return compute(shape, slices, layout, Sse2Rows<Sse2Texels>{});
        }

        // Four-channel float and half-float texels, the formats of environment maps, go through their own
        // loads and stores; everything else element by element.
        template <class T, class Layout>
        std::vector<qvMemory::Buffer> computeAs(const ShSourceShape& shape, std::vector<TextureSliceCopy>& slices,
                                                const Layout& layout)
        {
            if (!slicesCover(shape, slices, elementSize<T>()))
                return {};
            if constexpr (std::is_same_v<T, float>)
                if (shape.channels == 4)
                    return computeFastest<AvxFloatRows, FloatTexels>(shape, slices, layout);
            if constexpr (std::is_same_v<T, HalfTag>)
                if (shape.channels == 4)
                    return computeFastest<AvxHalfRows, HalfTexels>(shape, slices, layout);
            return compute(shape, slices, layout, Sse2Rows<ElementTexels<T>>{ElementTexels<T>(shape.channels)});
        }

        template <class Layout>
        std::vector<qvMemory::Buffer> dispatch(const ShSourceShape& shape, std::vector<TextureSliceCopy>& slices,
                                               ShElement element, const Layout& layout)
        {
            switch (element)
            {
            case ShElement::FLOAT32:
                return computeAs<float>(shape, slices, layout);
            case ShElement::UINT32:
                return computeAs<uint32_t>(shape, slices, layout);
            case ShElement::INT32:
                return computeAs<int32_t>(shape, slices, layout);
            case ShElement::INT8:
                return computeAs<int8_t>(shape, slices, layout);
            case ShElement::HALF:
                return computeAs<HalfTag>(shape, slices, layout);
            case ShElement::UINT8:
                break;
            }
            return computeAs<uint8_t>(shape, slices, layout);
        }
    }

    TextureSliceCopy copyTextureSlice(qvGraphics::Texture& texture, unsigned int slice)
    {
        TextureSliceCopy copy;
        const qvGraphics::MapResult mapped =
            texture.map(qvGraphics::MapRequestDescriptor(qvGraphics::MAP_READ, slice, 0));
        if (mapped._data == nullptr)
        {
            logMessage(qvMemory::String("Could not map texture '") + texture.getResourceName() +
                           "' for SH irradiance computing. Aborting.",
                       "TextureUtils");
            return copy;
        }
        copy.rowPitch = mapped._rowPitch;
        copy.depthPitch = mapped._depthPitch;
        copy.byteSize = texture.getHeight() * mapped._rowPitch;
        copy.format = mapped._format;
        copy.bytes = qvMemory::Buffer(mapped._data, copy.byteSize);
        texture.unmap(qvGraphics::UnmapRequestDescriptor());
        return copy;
    }

    qvMaths::Vector getCubeTexelDirection(float u, float v, unsigned int face)
    {
        const float s = 2.0f * u - 1.0f;
        const float t = 2.0f * v - 1.0f;
        float d[3];
        switch (face)
        {
        case 0: d[0] = 1; d[1] = -t; d[2] = s; break;
        case 1: d[0] = -1; d[1] = -t; d[2] = -s; break;
        case 2: d[0] = -s; d[1] = 1; d[2] = t; break;
        case 3: d[0] = -s; d[1] = -1; d[2] = -t; break;
        case 4: d[0] = -s; d[1] = -t; d[2] = 1; break;
        default: d[0] = s; d[1] = -t; d[2] = -1; break;
        }
        const float length = std::sqrt(s * s + t * t + 1.0f);
        return qvMaths::Vector(d[0] / length, d[1] / length, d[2] / length, 0.0f);
    }

    std::vector<qvMemory::Buffer> computeShIrradianceCube(const ShSourceShape& shape,
                                                          std::vector<TextureSliceCopy> slices, ShElement element)
    {
        return dispatch(shape, slices, element, CubeLayout{shape.width, shape.height});
    }

    std::vector<qvMemory::Buffer> computeShIrradianceSpherical(const ShSourceShape& shape,
                                                               std::vector<TextureSliceCopy> slices, ShElement element)
    {
        return dispatch(shape, slices, element, SphericalLayout{shape.width, shape.height});
    }
}
