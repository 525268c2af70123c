#pragma once

// The per-row work of the spherical-harmonics irradiance, written once over the vector registers it runs on:
// SSE2 registers in ShIrradiance.cpp, AVX ones in ShIrradianceAvx.cpp. Every lane does the same operations in
// the same order in both, so both give the same bits. Everything here has internal linkage on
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
        // four times, so that a register of any width loads it as it is (one column's copies beyond the last
        // column are zero, for registers of two columns).
        template <class Scalar>
        using FoldedWeights = const Scalar* const (&)[WEIGHTS - 1];

        // What a row's loop needs, as a value of its own: with the weights' pointers in the caller's memory, the
        // stores through the line could alias them and the compiler would load them again at every column.
        template <class Scalar>
        struct RowPlan
        {
            ColumnFold fold;
            size_t step;
            const Scalar* w[WEIGHTS - 1];
        };

        template <class Scalar>
        RowPlan<Scalar> planOf(unsigned int width, size_t texelBytes, FoldedWeights<Scalar> weights)
        {
            return {{width}, texelBytes, {weights[0], weights[1], weights[2], weights[3], weights[4]}};
        }

        // Texels::Lanes holds the vector operations on Scalar values; its Vector holds COLUMNS texels side by
        // side, each as four lanes (red, green and blue first). Texels loads and stores them: load and store
        // COLUMNS texels from a place in the line, the Reversed forms the same texels last first (the partner
        // columns run the other way), the One forms a single texel in the first place, the others zero on
        // loading and untouched on storing. Lanes::keepFirst(updated, old) takes the first texel's lanes of
        // updated and the rest of old, and Lanes::total adds the texels of a vector up, in order, in double
        // precision.
        //
        // The paired columns 1, 2, ... go to the places of a vector in turn (column c to place (c − 1) mod
        // COLUMNS), and the columns without a partner, or one left over at the end, to the first place: each
        // place adds up the same columns in the same order whatever the register width, so that registers of
        // one two-texel vector and two one-texel halves give the same bits.

        // Red, green and blue of each of the six sums along one row of one slice.
        template <class Texels>
        void rowSums(const Texels& texels, const unsigned char* line, unsigned int width,
                     FoldedWeights<typename Texels::Lanes::Scalar> weights, double (&sums)[3][WEIGHTS])
        {
            using Lanes = typename Texels::Lanes;
            using Vector = typename Lanes::Vector;
            constexpr unsigned int COLUMNS = Lanes::COLUMNS;
            const RowPlan<typename Lanes::Scalar> plan = planOf(width, texels.texelBytes(), weights);
            const auto& w = plan.w;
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
            const auto addOne = [&](unsigned int column, Vector value, Vector partner) {
                Vector before[WEIGHTS];
                for (int i = 0; i < WEIGHTS; ++i)
                    before[i] = sum[i];
                add(column, value, partner);
                for (int i = 0; i < WEIGHTS; ++i)
                    sum[i] = Lanes::keepFirst(sum[i], before[i]);
            };
            // A column without a partner is its own sum and difference.
            addOne(0, texels.loadOne(line), Lanes::zero());
            unsigned int column = 1;
            for (; column + COLUMNS <= plan.fold.pairEnd(); column += COLUMNS)
                add(column, texels.load(line + column * plan.step),
                    texels.loadReversed(line + (width - column - (COLUMNS - 1)) * plan.step));
            for (; column < plan.fold.pairEnd(); ++column)
                addOne(column, texels.loadOne(line + column * plan.step),
                       texels.loadOne(line + (width - column) * plan.step));
            if (plan.fold.hasMiddle())
                addOne(width / 2, texels.loadOne(line + width / 2 * plan.step), Lanes::zero());
            for (int i = 0; i < WEIGHTS; ++i)
            {
                double lanes[4];
                Lanes::total(sum[i], lanes);
                for (int channel = 0; channel < 3; ++channel)
                    sums[channel][i] = lanes[channel];
            }
        }

        // Writes every texel of one row over the line: factor[i] holds the factors of weight i along the row
        // for red, green and blue, then the value of the fourth element for weight 0 and zero for the others.
        template <class Texels>
        void evaluateRow(const Texels& texels, unsigned char* line, unsigned int width,
                         FoldedWeights<typename Texels::Lanes::Scalar> weights, const double (&factor)[WEIGHTS][4])
        {
            using Lanes = typename Texels::Lanes;
            using Vector = typename Lanes::Vector;
            constexpr unsigned int COLUMNS = Lanes::COLUMNS;
            const RowPlan<typename Lanes::Scalar> plan = planOf(width, texels.texelBytes(), weights);
            const auto& w = plan.w;
            Vector f[WEIGHTS];
            for (int i = 0; i < WEIGHTS; ++i)
                f[i] = Lanes::broadcast(factor[i]);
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
            texels.storeOne(line, value);
            unsigned int column = 1;
            for (; column + COLUMNS <= plan.fold.pairEnd(); column += COLUMNS)
            {
                evaluate(column, value, partner);
                texels.store(line + column * plan.step, value);
                texels.storeReversed(line + (width - column - (COLUMNS - 1)) * plan.step, partner);
            }
            for (; column < plan.fold.pairEnd(); ++column)
            {
                evaluate(column, value, partner);
                texels.storeOne(line + column * plan.step, value);
                texels.storeOne(line + (width - column) * plan.step, partner);
            }
            if (plan.fold.hasMiddle())
            {
                evaluate(width / 2, value, partner);
                texels.storeOne(line + width / 2 * plan.step, value);
            }
        }
    }
}
