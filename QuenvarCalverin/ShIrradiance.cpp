#include <QuenvarCalverin/ShIrradiance.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarGraphics/meshes/MeshAttributePasses.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarMaths/FloatEncoder.h>
#include <QuenvarMemory/UniquePtr.h>
#include <QuenvarTasks/LambdaTask.h>
#include <QuenvarTasks/ThreadPool.h>

#include <algorithm>
#include <array>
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

        // Every monomial of degree at most 2 of a texel's direction (1, x, y, z, xy, yz, zx, x², y², z²) is,
        // along one row of a face or of an equirectangular map, a combination of six per-texel weights (the
        // first being 1) with factors that are constant along the row. The projection then needs six sums per
        // channel and row, and the evaluation six products per channel and texel, instead of nine basis values
        // per texel in both passes.
        constexpr int WEIGHTS = 6;
        constexpr int MONOMIALS = 10;
        enum Monomial
        {
            M_1, M_X, M_Y, M_Z, M_XY, M_YZ, M_ZX, M_XX, M_YY, M_ZZ
        };
        using WeightVector = std::array<double, WEIGHTS>;
        // rowMap[i][j]: the factor of weight i in monomial j along the row.
        using RowMap = std::array<std::array<double, MONOMIALS>, WEIGHTS>;

        // The three coordinates and their six products as weight vectors.
        RowMap rowMapOf(const WeightVector (&axis)[3], const WeightVector (&product)[3][3])
        {
            const WeightVector one = {1, 0, 0, 0, 0, 0};
            const WeightVector* monomials[MONOMIALS] = {&one,           &axis[0],       &axis[1],      &axis[2],
                                                        &product[0][1], &product[1][2], &product[2][0], &product[0][0],
                                                        &product[1][1], &product[2][2]};
            RowMap map{};
            for (int j = 0; j < MONOMIALS; ++j)
                for (int i = 0; i < WEIGHTS; ++i)
                    map[i][j] = (*monomials[j])[i];
            return map;
        }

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

        // A cube face's texel (column, row) looks along (s, t, 1) / length in the face's own frame, with
        // s = 2 column / width − 1 and t = 2 row / height − 1. With l = 1 / length the weights are
        // 1, l, s l, l², s l², s² l², and the face frame's coordinates a = s l, b = t l, c = l.
        struct CubeLayout
        {
            unsigned int width, height;

            void weights(unsigned int row, double* const (&w)[WEIGHTS - 1]) const
            {
                const double t = 2.0 * row / height - 1.0;
                for (unsigned int column = 0; column < width; ++column)
                {
                    const double s = 2.0 * column / width - 1.0;
                    const double l = 1.0 / std::sqrt(s * s + t * t + 1.0);
                    w[0][column] = l;
                    w[1][column] = s * l;
                    w[2][column] = l * l;
                    w[3][column] = s * l * l;
                    w[4][column] = s * s * l * l;
                }
            }

            RowMap rowMap(unsigned int face, unsigned int row) const
            {
                const double t = 2.0 * row / height - 1.0;
                const WeightVector local[3] = {{0, 0, 1, 0, 0, 0}, {0, t, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
                const WeightVector localProduct[3][3] = {
                    {{0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, t, 0}, {0, 0, 0, 0, 1, 0}},
                    {{0, 0, 0, 0, t, 0}, {0, 0, 0, t * t, 0, 0}, {0, 0, 0, t, 0, 0}},
                    {{0, 0, 0, 0, 1, 0}, {0, 0, 0, t, 0, 0}, {0, 0, 0, 1, 0, 0}}};
                // Which face coordinate, and its sign, each of x, y, z is (see getCubeTexelDirection).
                constexpr int A = 0, B = 1, C = 2;
                constexpr int frame[6][3][2] = {{{C, 1}, {B, -1}, {A, 1}},  {{C, -1}, {B, -1}, {A, -1}},
                                                {{A, -1}, {C, 1}, {B, 1}},  {{A, -1}, {C, -1}, {B, -1}},
                                                {{A, -1}, {B, -1}, {C, 1}}, {{A, 1}, {B, -1}, {C, -1}}};
                const auto& axes = frame[face < 6 ? face : 5];
                WeightVector axis[3], product[3][3];
                for (int i = 0; i < 3; ++i)
                {
                    for (int k = 0; k < WEIGHTS; ++k)
                        axis[i][k] = axes[i][1] * local[axes[i][0]][k];
                    for (int j = 0; j < 3; ++j)
                        for (int k = 0; k < WEIGHTS; ++k)
                            product[i][j][k] = axes[i][1] * axes[j][1] * localProduct[axes[i][0]][axes[j][0]][k];
                }
                return rowMapOf(axis, product);
            }
        };

        // An equirectangular texel looks along (sin θ cos φ, sin θ sin φ, cos θ), θ = π row / height and
        // φ = 2π column / width: the weights are 1, cos φ, sin φ, cos φ sin φ, cos² φ, sin² φ.
        struct SphericalLayout
        {
            unsigned int width, height;

            void weights(unsigned int, double* const (&w)[WEIGHTS - 1]) const
            {
                for (unsigned int column = 0; column < width; ++column)
                {
                    const double phi = 2.0 * PI_FLOAT * column / width;
                    const double c = std::cos(phi), s = std::sin(phi);
                    w[0][column] = c;
                    w[1][column] = s;
                    w[2][column] = c * s;
                    w[3][column] = c * c;
                    w[4][column] = s * s;
                }
            }

            RowMap rowMap(unsigned int, unsigned int row) const
            {
                const double theta = PI_FLOAT * row / height;
                const double st = std::sin(theta), ct = std::cos(theta);
                const WeightVector axis[3] = {{0, st, 0, 0, 0, 0}, {0, 0, st, 0, 0, 0}, {ct, 0, 0, 0, 0, 0}};
                const WeightVector xy = {0, 0, 0, st * st, 0, 0}, yz = {0, 0, st * ct, 0, 0, 0},
                                   zx = {0, st * ct, 0, 0, 0, 0};
                const WeightVector product[3][3] = {{{0, 0, 0, 0, st * st, 0}, xy, zx},
                                                    {xy, {0, 0, 0, 0, 0, st * st}, yz},
                                                    {zx, yz, {ct * ct, 0, 0, 0, 0, 0}}};
                return rowMapOf(axis, product);
            }
        };

        // The weights of one row, refilled when the row changes.
        struct RowWeights
        {
            std::vector<double> storage;
            double* w[WEIGHTS - 1];

            explicit RowWeights(unsigned int width) : storage(size_t(width) * (WEIGHTS - 1))
            {
                for (int i = 0; i < WEIGHTS - 1; ++i)
                    w[i] = storage.data() + size_t(i) * width;
            }
        };

        // Red, green and blue of one row as doubles, one array per channel.
        template <class T>
        void readRow(const unsigned char* line, unsigned int width, unsigned int channels, double* const (&out)[3])
        {
            constexpr size_t size = elementSize<T>();
            if constexpr (std::is_same_v<T, HalfTag>)
            {
                // The table once per row: its guarded look-up would otherwise be paid for every element.
                const float* values = Element<HalfTag>::table();
                for (unsigned int column = 0; column < width; ++column)
                    for (int channel = 0; channel < 3; ++channel)
                    {
                        uint16_t half;
                        std::memcpy(&half, line + size * (size_t(column) * channels + channel), sizeof half);
                        out[channel][column] = values[half];
                    }
            }
            else
                for (unsigned int column = 0; column < width; ++column)
                    for (int channel = 0; channel < 3; ++channel)
                        out[channel][column] = Element<T>::read(line + size * (size_t(column) * channels + channel));
        }

        // The six sums of one channel along a row, in one pass over the row. Each sum runs in four lanes (the
        // columns by their remainder of 4) added in a fixed order, two lanes to a register with exactly the
        // scalar operations (SSE2 is part of every x86-64 processor; the compiler does not vectorise the
        // sums by itself), so that the result does not depend on the compiler's choices.
        inline WeightVector rowSums(const double* values, double* const (&w)[WEIGHTS - 1], unsigned int width)
        {
            __m128d low[WEIGHTS], high[WEIGHTS];
            for (int i = 0; i < WEIGHTS; ++i)
                low[i] = high[i] = _mm_setzero_pd();
            unsigned int column = 0;
            for (; column + 4 <= width; column += 4)
            {
                const __m128d vLow = _mm_loadu_pd(values + column), vHigh = _mm_loadu_pd(values + column + 2);
                low[0] = _mm_add_pd(low[0], vLow);
                high[0] = _mm_add_pd(high[0], vHigh);
                for (int i = 1; i < WEIGHTS; ++i)
                {
                    const double* weight = w[i - 1] + column;
                    low[i] = _mm_add_pd(low[i], _mm_mul_pd(vLow, _mm_loadu_pd(weight)));
                    high[i] = _mm_add_pd(high[i], _mm_mul_pd(vHigh, _mm_loadu_pd(weight + 2)));
                }
            }
            double lanes[WEIGHTS][4];
            for (int i = 0; i < WEIGHTS; ++i)
            {
                _mm_storeu_pd(lanes[i], low[i]);
                _mm_storeu_pd(lanes[i] + 2, high[i]);
            }
            for (; column < width; ++column)
            {
                lanes[0][0] += values[column];
                for (int i = 1; i < WEIGHTS; ++i)
                    lanes[i][0] += values[column] * w[i - 1][column];
            }
            WeightVector sums;
            for (int i = 0; i < WEIGHTS; ++i)
                sums[i] = (lanes[i][0] + lanes[i][1]) + (lanes[i][2] + lanes[i][3]);
            return sums;
        }

        // factor[0] + Σ factor[i] × w[i − 1] for every column of a row, two columns to a register, with the
        // scalar formula's operations in its order.
        inline void evaluateRow(const double (&factor)[WEIGHTS], double* const (&w)[WEIGHTS - 1], unsigned int width,
                                double* out)
        {
            unsigned int column = 0;
            __m128d f[WEIGHTS];
            for (int i = 0; i < WEIGHTS; ++i)
                f[i] = _mm_set1_pd(factor[i]);
            for (; column + 2 <= width; column += 2)
            {
                __m128d value = _mm_add_pd(f[0], _mm_mul_pd(f[1], _mm_loadu_pd(w[0] + column)));
                for (int i = 2; i < WEIGHTS; ++i)
                    value = _mm_add_pd(value, _mm_mul_pd(f[i], _mm_loadu_pd(w[i - 1] + column)));
                _mm_storeu_pd(out + column, value);
            }
            for (; column < width; ++column)
                out[column] = factor[0] + factor[1] * w[0][column] + factor[2] * w[1][column] +
                              factor[3] * w[2][column] + factor[4] * w[3][column] + factor[5] * w[4][column];
        }

        // Rows are shared out in blocks of this many, the same blocks whatever the number of threads, and the
        // blocks' sums are added in block order: the result never depends on how many threads took part.
        constexpr unsigned int ROWS_PER_BLOCK = 8;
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

        qvGraphics::MeshAttributeKernels::AttributePasses threadsFor(size_t texels)
        {
            qvTasks::ThreadPool* pool = texels < MIN_SHARED_TEXELS ? nullptr : helperPool();
            if (pool == nullptr)
                return {};
            return {pool->getThreadCount(), [pool](std::function<void()> help) {
                        pool->addTask(qvMemory::makeUnique<qvTasks::LambdaTask>(std::move(help)));
                    }};
        }

        // moments[j][c]: the sum over the texels of monomial j times channel c.
        struct Moments
        {
            double values[MONOMIALS][3] = {};
        };

        // What one block's rows need for themselves: their weights, one row of channel values, one row of
        // output texels.
        template <class T>
        struct BlockScratch
        {
            using Stored = typename Element<T>::Stored;
            RowWeights weights;
            std::vector<double> rowValues;
            double* values[3];
            std::vector<Stored> texels;

            BlockScratch(const ShSourceShape& shape)
                : weights(shape.width), rowValues(size_t(shape.width) * 3),
                  values{rowValues.data(), rowValues.data() + shape.width, rowValues.data() + 2 * size_t(shape.width)},
                  texels(size_t(shape.width) * shape.channels)
            {
                // The fourth element is the same in every texel and the ones after it stay zero, so they are
                // encoded once here.
                if (shape.channels > 3)
                {
                    const Stored fourth = Element<T>::encode(shape.scale);
                    for (unsigned int column = 0; column < shape.width; ++column)
                        texels[size_t(column) * shape.channels + 3] = fourth;
                }
            }
        };

        // The moments of rows [first, end) of every slice.
        template <class T, class Layout>
        void projectRows(const ShSourceShape& shape, const std::vector<TextureSliceCopy>& slices, const Layout& layout,
                         unsigned int first, unsigned int end, Moments& blockMoments)
        {
            // Summed here, stored once: the blocks' moments lie side by side in memory.
            Moments moments;
            BlockScratch<T> scratch(shape);
            const unsigned int width = shape.width;
            for (unsigned int row = first; row < end; ++row)
            {
                layout.weights(row, scratch.weights.w);
                for (size_t slice = 0; slice < slices.size(); ++slice)
                {
                    const RowMap map = layout.rowMap(static_cast<unsigned int>(slice), row);
                    readRow<T>(slices[slice].bytes.getData() + size_t(row) * slices[slice].rowPitch, width,
                               shape.channels, scratch.values);
                    for (int channel = 0; channel < 3; ++channel)
                    {
                        const WeightVector sums = rowSums(scratch.values[channel], scratch.weights.w, width);
                        for (int j = 0; j < MONOMIALS; ++j)
                        {
                            double moment = 0.0;
                            for (int i = 0; i < WEIGHTS; ++i)
                                moment += map[i][j] * sums[i];
                            moments.values[j][channel] += moment;
                        }
                    }
                }
            }
            blockMoments = moments;
        }

        // Writes the irradiance of rows [first, end) of every slice over the slice's own bytes, the row
        // padding set to zero.
        template <class T, class Layout>
        void evaluateRows(const ShSourceShape& shape, std::vector<TextureSliceCopy>& slices, const Layout& layout,
                          const double (&irradiance)[MONOMIALS][3], unsigned int first, unsigned int end)
        {
            BlockScratch<T> scratch(shape);
            const unsigned int width = shape.width;
            const size_t rowBytes = elementSize<T>() * shape.channels * width;
            double* const(&w)[WEIGHTS - 1] = scratch.weights.w;
            for (unsigned int row = first; row < end; ++row)
            {
                layout.weights(row, w);
                for (size_t slice = 0; slice < slices.size(); ++slice)
                {
                    const RowMap map = layout.rowMap(static_cast<unsigned int>(slice), row);
                    for (int channel = 0; channel < 3; ++channel)
                    {
                        double factor[WEIGHTS];
                        for (int i = 0; i < WEIGHTS; ++i)
                        {
                            factor[i] = 0.0;
                            for (int j = 0; j < MONOMIALS; ++j)
                                factor[i] += map[i][j] * irradiance[j][channel];
                        }
                        evaluateRow(factor, w, width, scratch.values[channel]);
                    }
                    for (int channel = 0; channel < 3; ++channel)
                    {
                        const double* in = scratch.values[channel];
                        auto* out = scratch.texels.data() + channel;
                        for (unsigned int column = 0; column < width; ++column)
                            out[size_t(column) * shape.channels] = Element<T>::encode(in[column]);
                    }
                    unsigned char* line = slices[slice].bytes.getData() + size_t(row) * slices[slice].rowPitch;
                    std::memcpy(line, scratch.texels.data(), rowBytes);
                    std::memset(line + rowBytes, 0, slices[slice].rowPitch - rowBytes);
                }
            }
        }

        // Projection onto the basis, then evaluation for every texel, over one element type and one layout.
        // The slice's element values are used as they are: the scale of 8-bit values cancels between the
        // two passes. The output of each slice is written over the slice's own copy, whose pages the copy
        // has just made resident: fresh pages would cost more to fault in than the whole computation.
        template <class T, class Layout>
        std::vector<qvMemory::Buffer> compute(const ShSourceShape& shape, std::vector<TextureSliceCopy>& slices,
                                              const Layout& layout)
        {
            const unsigned int blocks = (shape.height + ROWS_PER_BLOCK - 1) / ROWS_PER_BLOCK;
            const auto rowsOf = [&](uint32_t block) {
                return std::make_pair(block * ROWS_PER_BLOCK, std::min(shape.height, (block + 1) * ROWS_PER_BLOCK));
            };
            const auto threads = threadsFor(slices.size() * shape.height * size_t(shape.width));

            std::vector<Moments> blockMoments(blocks);
            threads.run(blocks, [&](uint32_t block) {
                const auto rows = rowsOf(block);
                projectRows<T>(shape, slices, layout, rows.first, rows.second, blockMoments[block]);
            });
            Moments moments;
            for (const Moments& block : blockMoments)
                for (int j = 0; j < MONOMIALS; ++j)
                    for (int channel = 0; channel < 3; ++channel)
                        moments.values[j][channel] += block.values[j][channel];

            // The coefficients, then the irradiance over π as a combination of monomials.
            static const auto basis = basisOfMonomials();
            const double weight =
                FOUR_PI_FLOAT / (double(slices.size()) * double(shape.height) * double(shape.width));
            double irradiance[MONOMIALS][3] = {};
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

            threads.run(blocks, [&](uint32_t block) {
                const auto rows = rowsOf(block);
                evaluateRows<T>(shape, slices, layout, irradiance, rows.first, rows.second);
            });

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

        template <class Layout>
        std::vector<qvMemory::Buffer> dispatch(const ShSourceShape& shape, std::vector<TextureSliceCopy>& slices,
                                               ShElement element, const Layout& layout)
        {
            switch (element)
            {
            case ShElement::FLOAT32:
                return slicesCover(shape, slices, 4) ? compute<float>(shape, slices, layout)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::UINT32:
                return slicesCover(shape, slices, 4) ? compute<uint32_t>(shape, slices, layout)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::INT32:
                return slicesCover(shape, slices, 4) ? compute<int32_t>(shape, slices, layout)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::INT8:
                return slicesCover(shape, slices, 1) ? compute<int8_t>(shape, slices, layout)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::HALF:
                return slicesCover(shape, slices, 2) ? compute<HalfTag>(shape, slices, layout)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::UINT8:
                break;
            }
            return slicesCover(shape, slices, 1) ? compute<uint8_t>(shape, slices, layout)
                                                 : std::vector<qvMemory::Buffer>();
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
