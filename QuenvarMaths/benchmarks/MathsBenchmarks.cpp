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
    // The number of entries in each vector of Inputs; overInputs and next wrap at it, which keeps
    // their indices in range.
    constexpr size_t COUNT = 256;

    // The same random values in the types of both libraries: entry i of a vector and entry i of
    // its GLM counterpart are equal, so paired benchmarks work on the same numbers.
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
            // The fixed seed repeats the same inputs on every run, which keeps timings comparable.
            std::mt19937 random(7);
            std::uniform_real_distribution<float> value(-1.0f, 1.0f);
            for (size_t i = 0; i < COUNT; ++i)
            {
                Matrix m;
                glm::mat4 g;
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                    {
                        // Diagonal entries lie between 3 and 5, while the other three of a row add
                        // up to at most 3 in magnitude. This dominance gives the inverse
                        // benchmarks an inverse to compute.
                        m.m[r][c] = value(random) + (r == c ? 4.0f : 0.0f);
                        g[c][r] = m.m[r][c];  // GLM is column-major: g[column][row]
                    }
                matrices.push_back(m);
                glmMatrices.push_back(g);
                // The GLM vector below is copied from v, not drawn again: a second draw would
                // advance the generator and give other numbers.
                const Vector v(value(random), value(random), value(random), 1.0f);
                vectors.push_back(v);
                glmVectors.push_back(glm::vec4(v.x, v.y, v.z, v.w));
                // The axis is normalised because the constructor uses it as given, and the
                // rotation is exact for unit quaternions only.
                const Quaternion q = Quaternion(Vector(value(random), value(random), value(random)).normalizeVec3(),
                                                value(random) * 3.0f);
                quaternions.push_back(q);
                // This GLM constructor takes w first, whereas Quaternion takes it last.
                glmQuaternions.push_back(glm::quat(q.w, q.x, q.y, q.z));
            }
        }
    };

    const Inputs& inputs()
    {
        // Built on the first call and shared from then on. overInputs asks for it before its loop
        // starts, so filling the vectors is not timed.
        static const Inputs instance;
        return instance;
    }

    // Runs operation(inputs, i) once per iteration, i walking the working set.
    template<typename Operation>
    void overInputs(benchmark::State& state, Operation operation)
    {
        const Inputs& in = inputs();
        size_t i = 0;
        for (auto _ : state)
        {
            // Marks the result as used; otherwise the compiler could drop the whole operation.
            benchmark::DoNotOptimize(operation(in, i));
            // Stepping the index is timed too, but it costs both libraries the same.
            i = (i + 1) % COUNT;
        }
    }

    // Index of the second operand, so that an entry is not combined with itself; 255 goes back to
    // 0.
    size_t next(size_t i) { return (i + 1) % COUNT; }

    void matrixTimesMatrix(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) { return in.matrices[i] * in.matrices[next(i)]; });
    }

    void glmMatrixTimesMatrix(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) { return in.glmMatrices[i] * in.glmMatrices[next(i)]; });
    }

    void matrixTimesVector(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) { return in.matrices[i] * in.vectors[i]; });
    }

    void glmMatrixTimesVector(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) { return in.glmMatrices[i] * in.glmVectors[i]; });
    }

    void vectorTimesMatrix(benchmark::State& state)
    {
        // The vector stands on the left and counts as a row, as it does in the GLM counterpart.
        overInputs(state, [](const Inputs& in, size_t i) { return in.vectors[i] * in.matrices[i]; });
    }

    void glmVectorTimesMatrix(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) { return in.glmVectors[i] * in.glmMatrices[i]; });
    }

    void inverse(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) { return in.matrices[i].getInverseMat4(); });
    }

    void glmInverse(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) { return glm::inverse(in.glmMatrices[i]); });
    }

    void quaternionTimesVector(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) { return in.quaternions[i] * in.vectors[i]; });
    }

    void glmQuaternionTimesVector(benchmark::State& state)
    {
        // Cut to three components to match Quaternion::transform, which ignores the w of its
        // input.
        overInputs(state,
                   [](const Inputs& in, size_t i) { return in.glmQuaternions[i] * glm::vec3(in.glmVectors[i]); });
    }

    void setToTransformation(benchmark::State& state)
    {
        // One matrix rewritten in place, as a scene node does with its world transform.
        Matrix result;
        // The explicit return type hands back a reference; with a deduced one, each iteration
        // would also time a copy of the matrix.
        overInputs(state, [&result](const Inputs& in, size_t i) -> const Matrix& {
            return result.setToTransformation(in.vectors[i], in.quaternions[i], in.vectors[next(i)]);
        });
    }

    // The same composition with GLM: the rotation matrix of the quaternion, its columns scaled, the
    // position in the last column.
    void glmSetToTransformation(benchmark::State& state)
    {
        overInputs(state, [](const Inputs& in, size_t i) {
            const glm::vec4& p = in.glmVectors[i];
            // Scale comes from the next entry and position from entry i, the same choice as in
            // setToTransformation.
            const glm::vec4& s = in.glmVectors[next(i)];
            glm::mat4 result = glm::mat4_cast(in.glmQuaternions[i]);
            // An index on a GLM matrix selects a column, so these three lines apply the scale
            // before the rotation.
            result[0] *= s.x;
            result[1] *= s.y;
            result[2] *= s.z;
            result[3] = glm::vec4(p.x, p.y, p.z, 1.0f);
            return result;
        });
    }
}

// Each operation is registered just before its GLM counterpart, so the pair is reported on
// neighbouring rows.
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
