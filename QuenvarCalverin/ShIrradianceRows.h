#pragma once

// The per-row work of the spherical-harmonics irradiance, written once over the vector registers it runs on:
// two-lane SSE2 registers in ShIrradiance.cpp, four-lane ones in ShIrradianceAvx.cpp. Every lane does the same
// operations in the same order in both, so both give the same bits. Everything here has internal linkage on
// purpose: the AVX file is compiled for AVX, and no function of it may stand in for one of the baseline build.

#include <cstddef>

namespace qvCalverin
{
    namespace
    {
        // Every monomial of degree at most 2 of a texel's direction (1, x, y, z, xy, yz, zx, x², y², z²) is,
        // along one row of a face or of an equirectangular map, a combination of six per-texel weights (the
        // first being 1) with factors that are constant along the row. The projection then needs six sums per
        // channel and row, and the evaluation six products per channel and texel, instead of nine basis
        // values per texel in both passes. The weights after the first come in two kinds (see ColumnFold):
        // three even ones, then two odd ones.
        constexpr int WEIGHTS = 6;

        // Column k and column width − k of a row look in mirrored directions: on a cube face s changes sign,
        // on an equirectangular map φ does. The even weights of the two columns are then equal and the odd
        // ones opposite, so both are done with the weights of column k alone: the projection takes the sum
        // and the difference of their values, the evaluation gives the sum and the difference of its even and
        // odd parts. That is about a third less arithmetic. Column 0 and, in an even width, the middle column
        // have no partner.
        struct ColumnFold
        {
            unsigned int width;

            // The columns 0 to width / 2, whose weights are computed.
            unsigned int columns() const { return width / 2 + 1; }
            // The columns [1, pairEnd) have a partner.
            unsigned int pairEnd() const { return (width + 1) / 2; }
            bool hasMiddle() const { return width % 2 == 0 && width > 1; }
        };

        // The five weights after the first of one row: weights[i][4 k] is weight i at column k of the fold,
        // four times, so that a register of either width loads it as it is.
        using FoldedWeights = const double* const (&)[WEIGHTS - 1];

        // What a row's loop needs, as a value of its own: with the weights' pointers in the caller's memory, the
        // stores through the line could alias them and the compiler would load them again at every column.
        struct RowPlan
        {
            ColumnFold fold;
            size_t step;
            const double* w[WEIGHTS - 1];
        };

        inline RowPlan planOf(unsigned int width, size_t texelBytes, FoldedWeights weights)
        {
            return {{width}, texelBytes, {weights[0], weights[1], weights[2], weights[3], weights[4]}};
        }

        // Red, green and blue of each of the six sums along one row of one slice, each added up column after
        // column. Texels::Lanes holds the vector operations; Texels loads a texel's channels into a vector (red,
        // green and blue in its first three lanes) and stores one.
        template <class Texels>
        void rowSums(const Texels& texels, const unsigned char* line, unsigned int width, FoldedWeights weights,
                     double (&sums)[3][WEIGHTS])
        {
            const RowPlan plan = planOf(width, texels.texelBytes(), weights);
            const auto& w = plan.w;
            using Lanes = typename Texels::Lanes;
            using Vector = typename Lanes::Vector;
            Vector sum[WEIGHTS];
            for (int i = 0; i < WEIGHTS; ++i)
                sum[i] = Lanes::zero();
            const auto add = [&](unsigned int column, Vector value, Vector partner) {
                const size_t at = 4 * size_t(column);
                const Vector even = Lanes::add(value, partner), odd = Lanes::sub(value, partner);
                sum[0] = Lanes::add(sum[0], even);
                sum[1] = Lanes::add(sum[1], Lanes::mul(even, w[0] + at));
                sum[2] = Lanes::add(sum[2], Lanes::mul(even, w[1] + at));
                sum[3] = Lanes::add(sum[3], Lanes::mul(even, w[2] + at));
                sum[4] = Lanes::add(sum[4], Lanes::mul(odd, w[3] + at));
                sum[5] = Lanes::add(sum[5], Lanes::mul(odd, w[4] + at));
            };
            // A column without a partner is its own sum and difference.
            add(0, texels.load(line), Lanes::zero());
            for (unsigned int column = 1; column < plan.fold.pairEnd(); ++column)
                add(column, texels.load(line + column * plan.step), texels.load(line + (width - column) * plan.step));
            if (plan.fold.hasMiddle())
                add(width / 2, texels.load(line + width / 2 * plan.step), Lanes::zero());
            for (int i = 0; i < WEIGHTS; ++i)
            {
                double lanes[4];
                Lanes::store(sum[i], lanes);
                for (int channel = 0; channel < 3; ++channel)
                    sums[channel][i] = lanes[channel];
            }
        }

        // Writes every texel of one row over the line: factor[i] holds the factors of weight i along the row
        // for red, green and blue, then the value of the fourth element for weight 0 and zero for the others.
        template <class Texels>
        void evaluateRow(const Texels& texels, unsigned char* line, unsigned int width, FoldedWeights weights,
                         const double (&factor)[WEIGHTS][4])
        {
            const RowPlan plan = planOf(width, texels.texelBytes(), weights);
            const auto& w = plan.w;
            using Lanes = typename Texels::Lanes;
            using Vector = typename Lanes::Vector;
            Vector f[WEIGHTS];
            for (int i = 0; i < WEIGHTS; ++i)
                f[i] = Lanes::load(factor[i]);
            // The value at the column and at its partner.
            const auto evaluate = [&](unsigned int column, Vector& value, Vector& partner) {
                const size_t at = 4 * size_t(column);
                Vector even = Lanes::add(f[0], Lanes::mul(f[1], w[0] + at));
                even = Lanes::add(even, Lanes::mul(f[2], w[1] + at));
                even = Lanes::add(even, Lanes::mul(f[3], w[2] + at));
                const Vector odd = Lanes::add(Lanes::mul(f[4], w[3] + at), Lanes::mul(f[5], w[4] + at));
                value = Lanes::add(even, odd);
                partner = Lanes::sub(even, odd);
            };
            Vector value, partner;
            evaluate(0, value, partner);
            texels.store(line, value);
            for (unsigned int column = 1; column < plan.fold.pairEnd(); ++column)
            {
                evaluate(column, value, partner);
                texels.store(line + column * plan.step, value);
                texels.store(line + (width - column) * plan.step, partner);
            }
            if (plan.fold.hasMiddle())
            {
                evaluate(width / 2, value, partner);
                texels.store(line + width / 2 * plan.step, value);
            }
        }
    }
}
