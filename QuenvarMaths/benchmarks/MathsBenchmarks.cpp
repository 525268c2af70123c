// Each operation runs over the same small working set of inputs, once through this library and once
// through GLM, so that neither side can fold its inputs into constants.
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Quaternion.h>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <random>
#include <vector>

using qvMaths::Matrix;
using qvMaths::Quaternion;
using qvMaths::Vector;

namespace
{
    constexpr size_t COUNT = 256;

    struct Inputs
    {
        std::vector<Matrix> matrices;
        std::vector<glm::mat4> glmMatrices;
        std::vector<Vector> vectors;
        std::vector<glm::vec4> glmVectors;
        std::vector<Quaternion> quaternions;
        std::vector<glm::quat> glmQuaternions;

        Inputs()
        {
            std::mt19937 random(7);
            std::uniform_real_distribution<float> value(-1.0f, 1.0f);
            for (size_t i = 0; i < COUNT; ++i)
            {
                Matrix m;
                glm::mat4 g;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                    {
                        m.m[r][c] = value(random) + (r == c ? 4.0f : 0.0f);
                        g[c][r] = m.m[r][c];  // GLM is column-major: g[column][row]
                    }
                matrices.push_back(m);
                glmMatrices.push_back(g);
                const Vector v(value(random), value(random), value(random), 1.0f);
                vectors.push_back(v);
                glmVectors.push_back(glm::vec4(v.x, v.y, v.z, v.w));
                const Quaternion q = Quaternion(Vector(value(random), value(random), value(random)).normalizeVec3(),
                                                value(random) * 3.0f);
                quaternions.push_back(q);
                glmQuaternions.push_back(glm::quat(q.w, q.x, q.y, q.z));
            }
        }
    };

    const Inputs& inputs()
    {
        static const Inputs instance;
        return instance;
    }

    void matrixTimesMatrix(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.matrices[i] * in.matrices[(i + 1) % COUNT]);
            i = (i + 1) % COUNT;
        }
    }

    void glmMatrixTimesMatrix(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.glmMatrices[i] * in.glmMatrices[(i + 1) % COUNT]);
            i = (i + 1) % COUNT;
        }
    }

    void matrixTimesVector(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.matrices[i] * in.vectors[i]);
            i = (i + 1) % COUNT;
        }
    }

    void glmMatrixTimesVector(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.glmMatrices[i] * in.glmVectors[i]);
            i = (i + 1) % COUNT;
        }
    }

    void vectorTimesMatrix(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.vectors[i] * in.matrices[i]);
            i = (i + 1) % COUNT;
        }
    }

    void glmVectorTimesMatrix(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.glmVectors[i] * in.glmMatrices[i]);
            i = (i + 1) % COUNT;
        }
    }

    void inverse(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.matrices[i].getInverseMat4());
            i = (i + 1) % COUNT;
        }
    }

    void glmInverse(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(glm::inverse(in.glmMatrices[i]));
            i = (i + 1) % COUNT;
        }
    }

    void quaternionTimesVector(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.quaternions[i] * in.vectors[i]);
            i = (i + 1) % COUNT;
        }
    }

    void glmQuaternionTimesVector(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            benchmark::DoNotOptimize(in.glmQuaternions[i] * glm::vec3(in.glmVectors[i]));
            i = (i + 1) % COUNT;
        }
    }

    void setToTransformation(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        Matrix result;
        for (auto _ : state)
        {
            const Vector& v = in.vectors[i];
            result.setToTransformation(v, in.quaternions[i], in.vectors[(i + 1) % COUNT]);
            benchmark::DoNotOptimize(result);
            i = (i + 1) % COUNT;
        }
    }

    // The same composition with GLM: the rotation matrix of the quaternion, its columns scaled, the
    // position in the last column.
    void glmSetToTransformation(benchmark::State& state)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            const glm::vec4& p = in.glmVectors[i];
            const glm::vec4& s = in.glmVectors[(i + 1) % COUNT];
            glm::mat4 result = glm::mat4_cast(in.glmQuaternions[i]);
            result[0] *= s.x;
            result[1] *= s.y;
            result[2] *= s.z;
            result[3] = glm::vec4(p.x, p.y, p.z, 1.0f);
            benchmark::DoNotOptimize(result);
            i = (i + 1) % COUNT;
        }
    }
}

BENCHMARK(matrixTimesMatrix);
BENCHMARK(glmMatrixTimesMatrix);
BENCHMARK(matrixTimesVector);
BENCHMARK(glmMatrixTimesVector);
BENCHMARK(vectorTimesMatrix);
BENCHMARK(glmVectorTimesMatrix);
BENCHMARK(inverse);
BENCHMARK(glmInverse);
BENCHMARK(quaternionTimesVector);
BENCHMARK(glmQuaternionTimesVector);
BENCHMARK(setToTransformation);
BENCHMARK(glmSetToTransformation);

BENCHMARK_MAIN();
