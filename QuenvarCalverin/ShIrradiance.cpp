#include <QuenvarCalverin/ShIrradiance.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarGraphics/resources/MapDescriptors.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarMaths/FloatEncoder.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace qvCalverin
{
    namespace
    {
        // π and 4π as single-precision values, as the projection has always used them.
        constexpr double PI_FLOAT = 3.1415927410125732;
        constexpr double FOUR_PI_FLOAT = 12.566370964050293;

        using Basis = std::array<double, 9>;

        Basis basisOf(double x, double y, double z)
        {
            constexpr double c0 = 0.28209478329945054, c1 = 0.4886025051046183, c2 = 1.0925484153906144,
                             c3 = 0.3153915608642352, c4 = 0.5462742076953072;
            return {c0,         c1 * y,     c1 * z, c1 * x, c2 * x * y, c2 * y * z, c3 * (2 * z * z - x * x - y * y),
                    c2 * z * x, c4 * (x * x - y * y)};
        }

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
            static void write(unsigned char* at, double value)
            {
                T stored;
                if constexpr (std::is_floating_point_v<T>)
                    stored = static_cast<T>(value);
                else
                    stored = static_cast<T>(std::clamp(value, static_cast<double>(std::numeric_limits<T>::lowest()),
                                                       static_cast<double>(std::numeric_limits<T>::max())));
                std::memcpy(at, &stored, sizeof(T));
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
                return qvMaths::FloatEncoder::halfToFloat(half);
            }
            static void write(unsigned char* at, double value)
            {
                const uint16_t half = qvMaths::FloatEncoder::floatToHalf(static_cast<float>(value));
                std::memcpy(at, &half, sizeof half);
            }
        };

        template <class T>
        constexpr size_t elementSize()
        {
            if constexpr (std::is_same_v<T, HalfTag>)
                return 2;
            else
                return sizeof(T);
        }

        // Projection onto the basis, then evaluation for every texel, over one element type; direction(slice,
        // row, column) gives each texel's unit direction.
        template <class T, class Direction>
        std::vector<qvMemory::Buffer> compute(const ShSourceShape& shape, const std::vector<TextureSliceCopy>& slices,
                                              const Direction& direction)
        {
            constexpr size_t size = elementSize<T>();
            const size_t texelSize = size * shape.channels;
            double coefficients[9][3] = {};
            for (size_t slice = 0; slice < slices.size(); ++slice)
                for (unsigned int row = 0; row < shape.height; ++row)
                {
                    const unsigned char* line = slices[slice].bytes.data() + size_t(row) * slices[slice].rowPitch;
                    for (unsigned int column = 0; column < shape.width; ++column)
                    {
                        const qvMaths::Vector d = direction(static_cast<unsigned int>(slice), row, column);
                        const Basis basis = basisOf(d.x, d.y, d.z);
                        const unsigned char* texel = line + texelSize * column;
                        for (int channel = 0; channel < 3; ++channel)
                        {
                            const double value = Element<T>::read(texel + size * channel) / shape.scale;
                            for (int k = 0; k < 9; ++k)
                                coefficients[k][channel] += basis[k] * value;
                        }
                    }
                }
            const double weight =
                FOUR_PI_FLOAT / (double(slices.size()) * double(shape.height) * double(shape.width));
            for (auto& band : coefficients)
                for (double& value : band)
                    value *= weight;

            std::vector<qvMemory::Buffer> outputs;
            for (size_t slice = 0; slice < slices.size(); ++slice)
            {
                qvMemory::Buffer output(slices[slice].byteSize);
                if (!output.empty())
                    std::memset(output.getData(), 0, output.getSize());
                for (unsigned int row = 0; row < shape.height; ++row)
                {
                    unsigned char* line = output.getData() + size_t(row) * slices[slice].rowPitch;
                    for (unsigned int column = 0; column < shape.width; ++column)
                    {
                        const qvMaths::Vector d = direction(static_cast<unsigned int>(slice), row, column);
                        const Basis basis = basisOf(d.x, d.y, d.z);
                        unsigned char* texel = line + texelSize * column;
                        for (int channel = 0; channel < 3; ++channel)
                        {
                            double irradiance = 0.0;
                            for (int k = 0; k < 9; ++k)
                                irradiance += BAND_FACTORS[k] * coefficients[k][channel] * basis[k];
                            Element<T>::write(texel + size * channel, irradiance * shape.scale);
                        }
                        if (shape.channels > 3)
                            Element<T>::write(texel + size * 3, shape.scale);
                    }
                }
                outputs.push_back(std::move(output));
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
                    slice.bytes.size() < slice.byteSize)
                    return false;
            return true;
        }

        template <class Direction>
        std::vector<qvMemory::Buffer> dispatch(const ShSourceShape& shape, const std::vector<TextureSliceCopy>& slices,
                                               ShElement element, const Direction& direction)
        {
            switch (element)
            {
            case ShElement::FLOAT32:
                return slicesCover(shape, slices, 4) ? compute<float>(shape, slices, direction)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::UINT32:
                return slicesCover(shape, slices, 4) ? compute<uint32_t>(shape, slices, direction)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::INT32:
                return slicesCover(shape, slices, 4) ? compute<int32_t>(shape, slices, direction)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::INT8:
                return slicesCover(shape, slices, 1) ? compute<int8_t>(shape, slices, direction)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::HALF:
                return slicesCover(shape, slices, 2) ? compute<HalfTag>(shape, slices, direction)
                                                     : std::vector<qvMemory::Buffer>();
            case ShElement::UINT8:
                break;
            }
            return slicesCover(shape, slices, 1) ? compute<uint8_t>(shape, slices, direction)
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
        copy.bytes.assign(mapped._data, mapped._data + copy.byteSize);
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
                                                          const std::vector<TextureSliceCopy>& slices,
                                                          ShElement element)
    {
        return dispatch(shape, slices, element, [&shape](unsigned int slice, unsigned int row, unsigned int column) {
            return getCubeTexelDirection(float(column) / float(shape.width), float(row) / float(shape.height), slice);
        });
    }

    std::vector<qvMemory::Buffer> computeShIrradianceSpherical(const ShSourceShape& shape,
                                                               const std::vector<TextureSliceCopy>& slices,
                                                               ShElement element)
    {
        return dispatch(shape, slices, element, [&shape](unsigned int, unsigned int row, unsigned int column) {
            const double theta = PI_FLOAT * row / shape.height;
            const double phi = 2.0 * PI_FLOAT * column / shape.width;
            return qvMaths::Vector(float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)),
                                   float(std::cos(theta)), 0.0f);
        });
    }
}
