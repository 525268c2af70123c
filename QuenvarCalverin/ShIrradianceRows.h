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
        // along one row of a face or of an equirectangular map, a combination of five per-texel weights with
        // factors that are constant along the row: 1, then the even e and e², then the odd o and o e, where e
        // and o are two values of the column (on a cube face the inverse length l and s l, on an
        // equirectangular map cos φ and sin φ; the square of the third coordinate, s² l² or sin² φ, is 1 less
        // the others' squares, so that it needs no weight of its own). The projection then needs five sums
        // per channel and row, and the evaluation five products per channel and texel, instead of nine basis
        // values per texel in both passes; only e and o are stored, the rest is multiplied out as the row
        // goes.
        constexpr int WEIGHTS = 5;
        constexpr int W_ONE = 0, W_E = 1, W_EE = 2, W_O = 3, W_OE = 4;
        // The column values stored: e, then o.
        constexpr int STORED = 2;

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

        // The two stored values of one row: weights[i][4 k] is e (i = 0) or o (i = 1) at column k of the
        // fold, four times, so that a register of any width loads it as it is (one column's copies beyond the
        // last column are zero, for registers of two columns).
        template <class Scalar>
        using FoldedWeights = const Scalar* const (&)[STORED];

        // What a row's loop needs, as a value of its own: with the weights' pointers in the caller's memory, the
        // stores through the line could alias them and the compiler would load them again at every column.
        template <class Scalar>
        struct RowPlan
        {
            ColumnFold fold;
            size_t step;
            const Scalar* w[STORED];
        };

        // The row after this one, asked for a column at a time as the loop goes: the rows of a block lie apart
        // (six slices, mirrored rows), and the processor's own prefetching starts over on each. The evaluation
        // asks for its next row to write: PREFETCHW where the file is built for it (the AVX file; processors
        // without it take the instruction for a no-op), else a read prefetch.
        inline void prefetchToRead(const unsigned char* next) { __builtin_prefetch(next, 0); }
        inline void prefetchToWrite(const unsigned char* next) { __builtin_prefetch(next, 1); }

        template <class Scalar>
        RowPlan<Scalar> planOf(unsigned int width, size_t texelBytes, FoldedWeights<Scalar> weights)
        {
            return {{width}, texelBytes, {weights[0], weights[1]}};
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

        // The five sums along one row of one slice, each for red, green, blue and the fourth element.
        template <class Texels>
        void rowSums(const Texels& texels, const unsigned char* line, unsigned int width,
                     FoldedWeights<typename Texels::Lanes::Scalar> weights, double (&sums)[WEIGHTS][4],
                     const unsigned char* next)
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
                const Vector evenE = Lanes::mul(even, w[0] + at), oddO = Lanes::mul(odd, w[1] + at);
                sum[W_ONE] = Lanes::add(sum[W_ONE], even);
                sum[W_E] = Lanes::add(sum[W_E], evenE);
                sum[W_EE] = Lanes::add(sum[W_EE], Lanes::mul(evenE, w[0] + at));
                sum[W_O] = Lanes::add(sum[W_O], oddO);
                sum[W_OE] = Lanes::add(sum[W_OE], Lanes::mul(oddO, w[0] + at));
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
            {
                prefetchToRead(next + column * plan.step);
                prefetchToRead(next + (width - column - (COLUMNS - 1)) * plan.step);
                add(column, texels.load(line + column * plan.step),
                    texels.loadReversed(line + (width - column - (COLUMNS - 1)) * plan.step));
            }
            for (; column < plan.fold.pairEnd(); ++column)
                addOne(column, texels.loadOne(line + column * plan.step),
                       texels.loadOne(line + (width - column) * plan.step));
            if (plan.fold.hasMiddle())
                addOne(width / 2, texels.loadOne(line + width / 2 * plan.step), Lanes::zero());
            for (int i = 0; i < WEIGHTS; ++i)
                Lanes::total(sum[i], sums[i]);
        }

        // Writes every texel of one row over the line: factor[i] holds the factors of weight i along the row
        // for red, green and blue, then the value of the fourth element for weight 0 and zero for the others.
        // The even part is f_1 + e (f_e + e f_ee), the odd one o (f_o + e f_oe).
        template <class Texels>
        void evaluateRow(const Texels& texels, unsigned char* line, unsigned int width,
                         FoldedWeights<typename Texels::Lanes::Scalar> weights, const double (&factor)[WEIGHTS][4],
                         const unsigned char* next)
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
                const Vector even =
                    Lanes::add(f[W_ONE], Lanes::mul(Lanes::add(f[W_E], Lanes::mul(f[W_EE], w[0] + at)), w[0] + at));
                const Vector odd = Lanes::mul(Lanes::add(f[W_O], Lanes::mul(f[W_OE], w[0] + at)), w[1] + at);
                value = Lanes::add(even, odd);
                partner = Lanes::sub(even, odd);
            };
            Vector value, partner;
            evaluate(0, value, partner);
            texels.storeOne(line, value);
            unsigned int column = 1;
            for (; column + COLUMNS <= plan.fold.pairEnd(); column += COLUMNS)
            {
                prefetchToWrite(next + column * plan.step);
                prefetchToWrite(next + (width - column - (COLUMNS - 1)) * plan.step);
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
