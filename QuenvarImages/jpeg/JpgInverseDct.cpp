#include <QuenvarImages/jpeg/JpgInverseDct.h>
#include <QuenvarImages/jpeg/JpgFloat4.h>
#include <QuenvarImages/jpeg/JpgInverseDctPass.h>

#include <QuenvarDebug/CpuDetector.h>

#include <atomic>

#include <immintrin.h>

namespace qvImages
{
    namespace
    {
        std::atomic<bool> avxUsable{false};
        std::atomic<bool> sseUsable{false};
        std::atomic<bool> formChosen{false};

        inline unsigned char toSample(float v)
        {
            v += 128.5f;
            if (!(v > 0.0f))
                return 0;
            if (!(v < 255.0f))
                return 255;
            return static_cast<unsigned char>(v);
        }

        void chooseForm()
        {
            const qvDebug::SimdInformation simd = qvDebug::CpuDetector::getSimdInformation();
            avxUsable.exchange(simd.avxLevel >= 1);
            sseUsable.exchange(simd.sseLevel >= 1);
            formChosen.exchange(true);
        }
    }

    void JpgInverseDct::transformPlain(const float* in, unsigned char* samples, unsigned int rowStride)
    {
        float rows[64];
        const auto scale = [](int index) { return scalarConstant(index); };
        for (int r = 0; r < 8; ++r)
        {
            const float* x = in + r * 8;
            pass(x[0], x[1], x[2], x[3], x[4], x[5], x[6], x[7], rows + r * 8, scale);
        }
        for (int c = 0; c < 8; ++c)
        {
            float column[8];
            pass(rows[c], rows[8 + c], rows[16 + c], rows[24 + c], rows[32 + c], rows[40 + c], rows[48 + c],
                 rows[56 + c], column, scale);
            for (int r = 0; r < 8; ++r)
                samples[r * rowStride + c] = toSample(column[r]);
        }
    }

    namespace
    {
        inline void storeSamples4(const Float4* rowsHalf, unsigned char* samples, unsigned int rowStride)
        {
            const __m128 bias = _mm_set1_ps(128.5f);
            const __m128 low = _mm_setzero_ps();
            const __m128 high = _mm_set1_ps(255.0f);
            for (int r = 0; r < 8; ++r)
            {
                const __m128 a = _mm_min_ps(_mm_max_ps(_mm_add_ps(rowsHalf[2 * r].v, bias), low), high);
                const __m128 b = _mm_min_ps(_mm_max_ps(_mm_add_ps(rowsHalf[2 * r + 1].v, bias), low), high);
                const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(a), _mm_cvttps_epi32(b));
                const __m128i bytes = _mm_packus_epi16(words, words);
                _mm_storel_epi64(reinterpret_cast<__m128i*>(samples + r * rowStride), bytes);
            }
        }
    }

    void JpgInverseDct::transformSse(const float* in, unsigned char* samples, unsigned int rowStride)
    {
        Float4 m[16];
        for (int i = 0; i < 16; ++i)
            m[i].v = _mm_loadu_ps(in + 4 * i);
        const auto scale = [](int index) { return Float4{_mm_set1_ps(scalarConstant(index))}; };
        for (int round = 0; round < 2; ++round)
        {
            // Lanes run across rows (first round) or columns (second round) of the block.
            transpose8(m);
            for (int half = 0; half < 2; ++half)
            {
                Float4 out[8];
                pass(m[half], m[2 + half], m[4 + half], m[6 + half], m[8 + half], m[10 + half], m[12 + half],
                     m[14 + half], out, scale);
                for (int k = 0; k < 8; ++k)
                    m[2 * k + half] = out[k];
            }
        }
        storeSamples4(m, samples, rowStride);
    }

    bool JpgInverseDct::isFormUsable(FORM form)
    {
        if (!formChosen.load())
            chooseForm();
        switch (form)
        {
        case AVX:
            return avxUsable.load();
        case SSE:
            return sseUsable.load();
        default:
            return true;
        }
    }

    JpgInverseDct::FORM JpgInverseDct::getChosenForm()
    {
        if (!formChosen.load())
            chooseForm();
        if (avxUsable.load())
            return AVX;
        if (sseUsable.load())
            return SSE;
        return PLAIN;
    }

    void JpgInverseDct::transformWith(FORM form, const float* coefficients, unsigned char* samples,
                                      unsigned int rowStride)
    {
        switch (form)
        {
        case AVX:
            transformAvx(coefficients, samples, rowStride);
            break;
        case SSE:
            transformSse(coefficients, samples, rowStride);
            break;
        default:
            transformPlain(coefficients, samples, rowStride);
            break;
        }
    }

    void JpgInverseDct::transformQuantised(short* coefficients, const float* quantisers, unsigned char* samples,
                                           unsigned int rowStride)
    {
        static const FORM form = getChosenForm();
        if (form == AVX)
        {
            transformQuantisedAvx(coefficients, quantisers, samples, rowStride);
            return;
        }
        float block[64];
        for (unsigned int i = 0; i < 64; ++i)
        {
            block[i] = static_cast<float>(coefficients[i]) * quantisers[i];
            coefficients[i] = 0;
        }
        transformWith(form, block, samples, rowStride);
    }

    void JpgInverseDct::transform(const float* coefficients, unsigned char* samples, unsigned int rowStride)
    {
        static const FORM form = getChosenForm();
        transformWith(form, coefficients, samples, rowStride);
    }
}
