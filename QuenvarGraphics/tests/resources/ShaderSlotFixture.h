#pragma once

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/resources/TextureManager.h>

#include <testSupport/nullGraphics/NullGraphicsFixture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace qvGraphicsTests
{
    // The bytes a slot must write: 32-bit floats and ints, vectors as x, y, z, w, matrices row by row.
    using Bytes = std::vector<unsigned char>;

    template <class T>
    Bytes bytesOf(const T* values, size_t count)
    {
        Bytes bytes(count * sizeof(T));
        std::memcpy(bytes.data(), values, bytes.size());
        return bytes;
    }

    inline Bytes floatBytes(std::initializer_list<float> values) { return bytesOf(values.begin(), values.size()); }
    inline Bytes intBytes(std::initializer_list<int32_t> values) { return bytesOf(values.begin(), values.size()); }
    inline Bytes matrixBytes(const qvMaths::Matrix& matrix) { return bytesOf(&matrix.m[0][0], 16); }
    inline Bytes vectorBytes(std::initializer_list<qvMaths::Vector> vectors)
    {
        std::vector<float> values;
        for (const qvMaths::Vector& v : vectors)
            values.insert(values.end(), {v.x, v.y, v.z, v.w});
        return bytesOf(values.data(), values.size());
    }

    // The four frustum corner directions a camera reports, in world or view space.
    inline Bytes cornerBytes(qvGraphics::Camera* camera, bool world)
    {
        qvMaths::Vector c[4];
        if (world)
            camera->getFrustumCornersDirectionsWorld(c[0], c[1], c[2], c[3]);
        else
            camera->getFrustumCornersDirectionsView(c[0], c[1], c[2], c[3]);
        return vectorBytes({c[0], c[1], c[2], c[3]});
    }

    // Byte for byte, or float for float within the tolerance where the value goes through rounding of its
    // own (rotations).
    inline void expectBytes(const Bytes& actual, const Bytes& expected, float tolerance = 0.f)
    {
        ASSERT_EQ(actual.size(), expected.size());
        if (tolerance == 0.f)
        {
            EXPECT_EQ(actual, expected);
            return;
        }
        for (size_t i = 0; i + 4 <= actual.size(); i += 4)
        {
            float a, e;
            std::memcpy(&a, &actual[i], 4);
            std::memcpy(&e, &expected[i], 4);
            EXPECT_NEAR(a, e, tolerance) << "float " << i / 4;
        }
    }

    // Runs fill into a buffer with a guard band behind `size`: what was written; a write past `size` fails
    // the test.
    template <class Fill>
    Bytes filled(unsigned int size, Fill fill)
    {
        constexpr unsigned char guard = 0xCD;
        Bytes buffer(size + 32, guard);
        fill(buffer.data());
        for (size_t i = size; i < buffer.size(); ++i)
            EXPECT_EQ(buffer[i], guard) << "written past " << size << " bytes, at " << i;
        buffer.resize(size);
        return buffer;
    }

    // The renderer on the null back-end with a placed camera, an active render camera of its own and a
    // sized texture: what memory slots read when they are filled.
    class ShaderSlotFixture : public qvTestSupport::NullGraphicsTest
    {
    protected:
        void SetUp() override
        {
            qvTestSupport::NullGraphicsTest::SetUp();
            qvGraphics::CameraManager& cameras = qvGraphics::CameraManager::getInstanceRef();
            eye = cameras.createOrRetrieve("eye");
            eye->setPositionAbsolute(qvMaths::Vector(1.f, 2.f, 3.f));
            eye->lookAt(qvMaths::Vector(4.f, 2.f, 3.f), qvMaths::Vector(0.f, 1.f, 0.f));
            eye->setNear(0.5f);
            eye->setFar(50.f);
            active = cameras.createOrRetrieve("active");
            active->setPositionAbsolute(qvMaths::Vector(-7.f, 0.f, 0.f));
            active->setNear(1.f);
            active->setFar(10.f);
            cameras.setActiveRenderCam(active);
            texture = sizedTexture("albedo", 16, 8, 6, 5);
        }

        static qvGraphics::Texture* sizedTexture(const char* name, unsigned int width, unsigned int height,
                                                 unsigned int depth, unsigned int mips)
        {
            qvGraphics::Texture* made = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve(name);
            made->setWidth(width);
            made->setHeight(height);
            made->setDepthOrArraySize(depth);
            made->setMips(mips);
            return made;
        }

        qvGraphics::Camera* eye = nullptr;
        qvGraphics::Camera* active = nullptr;
        qvGraphics::Texture* texture = nullptr;
    };
}
