/*
 * Writes pass memory slots through writePassSlotData and compares the raw bytes with values worked
 * out separately. The first test lays one slot of each listed kind back to back in a single block,
 * so a wrong size or offset in one slot also shows in those after it. The second test takes away
 * the render target, texture and camera that a slot reads and expects zeros over bytes that were
 * set beforehand. Both depend on the fixture's cameras and texture and on the managers' active
 * target and camera, which must be set before the write.
 */
#include <QuenvarGraphics/tests/resources/ShaderSlotFixture.h>

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/dx11/portable/Dx11MemorySlots.h>

#include <functional>
#include <memory>
#include <string>

using namespace qvGraphics;
using namespace qvGraphics::dx11;
using namespace qvGraphicsTests;
using qvMaths::Matrix;
using qvMaths::Vector;

namespace
{
    class CountingHook : public ShaderPassCustomSlot
    {
    public:
        // Twelve bytes rather than sixteen: the slot's size is taken as the hook gives it, with no
        // rounding up.
        unsigned int getDataByteSize() override { return 12; }
        void fillDataBuffer(void* destination) override
        {
            // Gives the bytes 0x40 to 0x4B, all different, so a shifted or shortened copy shows.
            for (unsigned char i = 0; i < 12; ++i)
                static_cast<unsigned char*>(destination)[i] = static_cast<unsigned char>(0x40 + i);
        }
    };

    using Dx11PassSlotDataTest = ShaderSlotFixture;

    // Every kind written one after the other, as a constant buffer lays them out: each value at the sum of
    // the sizes before it, and nothing written past the last one.
    TEST_F(Dx11PassSlotDataTest, EveryKindWritesItsValueAtItsOffsetByteForByte)
    {
        Texture* target = sizedTexture("target", 320, 200, 4, 7);
        // The target size slot is given no texture and reads the active target when it is written,
        // hence the 320, 200, 4 and 7 expected below.
        TextureManager::getInstanceRef().setActiveRenderTarget(target);
        const Matrix counting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);

        struct Case
        {
            const char* name;
            ShaderPassMemorySlot::DATA_TYPE type;
            unsigned int size;
            // Puts a new slot into the state under test; it runs once per case, before the common
            // write.
            std::function<void(ShaderPassMemorySlot&)> set;
            // Read after the write: the time slot's value depends on its timer.
            std::function<Bytes(ShaderPassMemorySlot&)> expected;
            // Zero for the rows copied or computed exactly. Only the camera direction allows a
            // small error, as it comes out of the camera's orientation.
            float tolerance;
        };
        using Slot = ShaderPassMemorySlot;
        const std::vector<Case> cases = {
            {"vector", Slot::VECTOR, 16, [](Slot& s) { s.setFromVector(Vector(1.f, -2.f, 0.25f, 8.f)); },
             [](Slot&) { return floatBytes({1.f, -2.f, 0.25f, 8.f}); }, 0.f},
            {"matrix", Slot::MATRIX, 64, [&](Slot& s) { s.setFromMatrix(counting); },
             [](Slot&) { return floatBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}); }, 0.f},
            {"camCornersWorld", Slot::CAM_CORNERS_WORLD, 64, [this](Slot& s) { s.setAsCamCornersWorld(eye); },
             [this](Slot&) { return cornerBytes(eye, true); }, 0.f},
            // No camera of its own: the active render camera's.
            {"camCornersView", Slot::CAM_CORNERS_VIEW, 64, [](Slot& s) { s.setAsCamCornersView(nullptr); },
             [this](Slot&) { return cornerBytes(active, false); }, 0.f},
            {"targetSize", Slot::TARGET_SIZE, 16, [](Slot& s) { s.setAsTargetSize(); },
             [](Slot&) { return intBytes({320, 200, 4, 7}); }, 0.f},
            // Near 0.5, far 50: y is (-f n / (f - n)) / f, that is -n / (f - n), about -0.0101.
            {"projectionParams", Slot::PROJECTION_PARAMETERS, 16, [this](Slot& s) { s.setAsProjectionParameters(eye); },
             [](Slot&) { return floatBytes({50.f / 49.5f, (-(50.f * 0.5f) / 49.5f) / 50.f, 0.5f, 50.f}); }, 0.f},
            {"textureSize", Slot::TEXTURE_SIZE, 16, [this](Slot& s) { s.setAsTextureSize(texture); },
             [](Slot&) { return intBytes({16, 8, 6, 5}); }, 0.f},
            {"viewMatrix", Slot::VIEW_MATRIX, 64, [this](Slot& s) { s.setAsViewMatrix(eye); },
             [this](Slot&) { return matrixBytes(eye->getViewMatrix()); }, 0.f},
            {"viewMatrixInv", Slot::VIEW_MATRIX_INV, 64, [this](Slot& s) { s.setAsViewMatrixInv(eye); },
             [this](Slot&) { return matrixBytes(eye->getViewMatrix().getInverseMat4()); }, 0.f},
            {"projMatrix", Slot::PROJECTION_MATRIX, 64, [this](Slot& s) { s.setAsProjectionMatrix(eye); },
             [this](Slot&) { return matrixBytes(eye->getProjectionMatrix()); }, 0.f},
            {"projMatrixInv", Slot::PROJECTION_MATRIX_INV, 64, [this](Slot& s) { s.setAsProjectionMatrixInv(eye); },
             [this](Slot&) { return matrixBytes(eye->getProjectionMatrix().getInverseMat4()); }, 0.f},
            {"camPosition", Slot::CAMERA_POSITION, 16, [this](Slot& s) { s.setAsCameraPosition(eye); },
             [](Slot&) { return floatBytes({1.f, 2.f, 3.f, 1.f}); }, 0.f},
            // The eye looks along +x.
            {"camDirectionWorld", Slot::CAMERA_DIRECTION_WORLD, 16, [this](Slot& s) { s.setAsCameraDirectionWorld(eye); },
             [](Slot&) { return floatBytes({1.f, 0.f, 0.f, 0.f}); }, 1e-6f},
            {"time", Slot::TIME, 16, [](Slot& s) { s.setAsTime(700); },
             [](Slot& s) {
                 // This cast holds only for a slot set with setAsTime, whose data is a
                 // ShaderPassTimeData.
                 const auto* time = static_cast<const ShaderPassTimeData*>(s.getData());
                 return floatBytes({700.f, static_cast<float>(time->timer.getCurrentModuloTime()), 0.f, 0.f});
             },
             0.f},
            {"custom", Slot::CUSTOM, 12, [](Slot& s) { s.setAsCustom(new CountingHook()); },
             [](Slot&) { return Bytes{0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B}; }, 0.f},
            {"unknwon", Slot::UNKNOWN, 0, [](Slot&) {}, [](Slot&) { return Bytes(); }, 0.f},
        };

        // The slots outlive the write because the expected value of the time slot is read from the
        // slot itself afterwards.
        std::vector<std::unique_ptr<Dx11ShaderPassMemorySlot>> slots;
        unsigned int total = 0;
        for (const Case& c : cases)
        {
            slots.push_back(std::make_unique<Dx11ShaderPassMemorySlot>());
            c.set(*slots.back());
            // Type and size are asserted before anything is written, since one wrong size would
            // move each later value and bury the real cause.
            ASSERT_EQ(slots.back()->getType(), c.type) << c.name;
            ASSERT_EQ(slots.back()->getDataSize(), c.size) << c.name;
            // Reaches 572 bytes: seven values of 16 bytes, seven matrices or corner sets of 64,
            // the 12 custom bytes, and nothing for the unknown kind.
            total += c.size;
        }
        const Bytes block = filled(total, [&slots](unsigned char* out) {
            for (const auto& slot : slots)
            {
                // Each slot writes at the current position and the pointer then moves by that
                // slot's own size. The matrix thus starts at byte 16, after the vector, and the
                // custom bytes start at 560.
                writePassSlotData(*slot, out);
                out += slot->getDataSize();
            }
        });

        // Walks the block again with the sizes from the table, which were asserted equal to the
        // slots' own sizes.
        size_t offset = 0;
        for (size_t i = 0; i < cases.size(); ++i)
        {
            SCOPED_TRACE(cases[i].name);
            EXPECT_EQ(slots[i]->getDataTypeAsString(), cases[i].name);
            const Bytes written(block.begin() + offset, block.begin() + offset + cases[i].size);
            expectBytes(written, cases[i].expected(*slots[i]), cases[i].tolerance);
            offset += cases[i].size;
        }
        float projection[4];
        // Byte 224 is where the projection parameters start: vector 16, matrix 64, two corner sets
        // of 64 and target size 16. A row added or moved before them changes this sum.
        std::memcpy(projection, block.data() + 16 + 64 + 64 + 64 + 16, sizeof projection);
        // The table uses the long form of the formula; this is the shortened one, -0.5 / 49.5,
        // about -0.0101, as a second check on the y value.
        EXPECT_NEAR(projection[1], -0.5f / 49.5f, 1e-8f);
        // Index 13 is the time row of the table and must follow it when rows are added before it.
        const auto* time = static_cast<const ShaderPassTimeData*>(slots[13]->getData());
        // The time wraps at the 700 given to setAsTime, so it stays below that value.
        EXPECT_LT(time->timer.getCurrentModuloTime(), 700u);
    }

    // A value whose source is gone reads as zeros rather than leaving a discarded buffer's old bytes.
    TEST_F(Dx11PassSlotDataTest, MissingSourcesWriteZeros)
    {
        // With no active target or camera, a slot that was given null has nothing to fall back on.
        TextureManager::getInstanceRef().setActiveRenderTarget(nullptr);
        CameraManager::getInstanceRef().setActiveRenderCam(nullptr);
        struct Case
        {
            const char* name;
            std::function<void(ShaderPassMemorySlot&)> set;
        };
        const std::vector<Case> cases = {
            {"no active target", [](ShaderPassMemorySlot& s) { s.setAsTargetSize(); }},
            {"no texture", [](ShaderPassMemorySlot& s) { s.setAsTextureSize(nullptr); }},
            {"no camera", [](ShaderPassMemorySlot& s) { s.setAsViewMatrix(nullptr); }},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            Dx11ShaderPassMemorySlot slot;
            c.set(slot);
            // With a size of zero the comparison below would hold between two empty blocks and
            // prove nothing.
            ASSERT_NE(slot.getDataSize(), 0u);
            // The block is set to 0x77 first, so the zeros found afterwards can only come from
            // writePassSlotData.
            const Bytes written = filled(slot.getDataSize(), [&slot](unsigned char* out) {
                std::memset(out, 0x77, slot.getDataSize());
                writePassSlotData(slot, out);
            });
            EXPECT_EQ(written, Bytes(slot.getDataSize(), 0));
        }
    }
}
