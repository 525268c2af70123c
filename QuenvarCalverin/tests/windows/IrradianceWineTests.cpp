// The irradiance computation on the real back-ends under Wine: a cube texture made on the GPU is read back
// through the driver's map, and the destination, read back in its turn, holds the native computation's
// result for the same data.

#include <QuenvarCalverin/PbsEnvMapFilter.h>
#include <QuenvarCalverin/ShIrradiance.h>

#include "EffectFrameFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace qvCalverinWineTests;

namespace
{
    // The edge of the source faces. The read-back loops use it for the destination too, so the
    // result is expected at the same size.
    constexpr unsigned int FACE = 8;

    using IrradianceTest = EffectFrameTest;

    // One colour per face, shaded across it.
    std::vector<float> faceTexels(unsigned int face)
    {
        // Face 4, row 2, column 3 gives 0.23, 0.4, 0.9, 1. Red repeats between faces 0 and 3, but
        // green differs on every face, and the slopes along rows and columns reveal a turned or
        // mirrored face.
        std::vector<float> texels;
        for (unsigned int row = 0; row < FACE; ++row)
            for (unsigned int column = 0; column < FACE; ++column)
                texels.insert(texels.end(), {0.2f * float(face % 3) + 0.01f * float(column), 0.1f * float(face),
                                             1.0f - 0.05f * float(row), 1.0f});
        return texels;
    }
}

TEST_P(IrradianceTest, ACubeReadBackFromTheDriverGivesTheNativeComputation)
{
    ASSERT_TRUE(started);
    qvGraphics::Texture* cube = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("irradianceSource");
    cube->setWidth(FACE);
    cube->setHeight(FACE);
    cube->setTextureFormat(qvGraphics::R32G32B32A32_FLOAT);
    cube->setMips(1);
    cube->setGammaCorrected(false);
    cube->prepareAsCubemap();
    // The same slices feed the texture and the native computation, so both start from identical
    // bytes.
    std::vector<qvCalverin::TextureSliceCopy> slices(6);
    for (unsigned int face = 0; face < 6; ++face)
    {
        const std::vector<float> texels = faceTexels(face);
        qvCalverin::TextureSliceCopy& slice = slices[face];
        // A texel is four floats, 16 bytes: a row takes 128 bytes and a face 1024, with no
        // padding.
        slice.rowPitch = FACE * 16;
        slice.byteSize = slice.depthPitch = slice.rowPitch * FACE;
        slice.bytes.resize(slice.byteSize);
        std::memcpy(slice.bytes.getData(), texels.data(), slice.byteSize);
        cube->addCpuDataSliceCopy(qvMemory::BufferView<unsigned char>(slice.bytes.getData(), slice.bytes.getSize()), 0,
                                  slice.rowPitch, slice.byteSize);
    }
    ASSERT_TRUE(cube->load());
    const std::vector<qvMemory::Buffer> expected =
        qvCalverin::computeShIrradianceCube({FACE, FACE, 4, 1.0}, slices, qvCalverin::ShElement::FLOAT32);
    ASSERT_EQ(expected.size(), 6u);

    // No size, format or type is set here: the request has to shape and load the destination,
    // which the two assertions after it check.
    qvGraphics::Texture* irradiance = qvGraphics::TextureManager::getInstanceRef().createOrRetrieve("irradiance");
    qvCalverin::PbsEnvMapFilter::requestIrradianceComputing(cube, irradiance);
    ASSERT_FALSE(irradiance->isUnloaded());
    ASSERT_EQ(irradiance->getTexType(), qvGraphics::TEX_CUBEMAP);
    for (unsigned int face = 0; face < 6; ++face)
    {
        const qvImages::Image image = irradiance->convertToImage(0, static_cast<int>(face));
        ASSERT_NE(image.getDataByteSize(), 0u) << face;
        std::vector<unsigned char> shown;
        for (unsigned int row = 0; row < FACE; ++row)
        {
            // The two sides step differently: the image's rows follow its own row size, which may
            // include padding, while the computed rows are packed at 128 bytes.
            const float* drawn = reinterpret_cast<const float*>(image.getDataPtr() + row * image.getRowByteSize(0));
            const float* computed = reinterpret_cast<const float*>(expected[face].getData() + row * FACE * 16);
            for (unsigned int element = 0; element < FACE * 4; ++element)
            {
                EXPECT_NEAR(drawn[element], computed[element], 1e-4) << "face " << face << " row " << row;
                // Clamping and scaling serve the saved picture only; the comparison above uses the
                // raw floats.
                shown.push_back(static_cast<unsigned char>(std::fmin(1.0f, std::fmax(0.0f, drawn[element])) * 255));
            }
        }
        // A failed EXPECT does not stop the loop, so a face that differs is saved as well.
        qvTestSupport::saveArtifact(picture("irradiance_face_" + std::to_string(face)), shown.data(), FACE, FACE);
    }
}

QV_EFFECT_FRAME_BACK_ENDS(IrradianceTest);
