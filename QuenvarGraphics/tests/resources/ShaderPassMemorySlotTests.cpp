/*
 * Checks the bytes a ShaderPassMemorySlot supplies for each kind of per-pass value, and how it
 * stores, releases, exports and imports what it reads from. A slot either owns its payload, as
 * with vectors, matrices, times and custom hooks, or refers to a camera or texture held by a
 * manager. Cameras and render targets may also be left open and are then looked up at each fill.
 * The tests set a kind, fill a buffer of the size the slot reports and compare bytes, while the
 * JSON tests compare exported text and import it into a second slot. A shared table of the
 * camera-fed kinds drives several of them.
 */
#include "DeclarationTestSupport.h"
#include "ShaderSlotFixture.h"

#include <QuenvarGraphics/resources/ShaderCustomSlots.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>

#include <functional>
#include <string>

using namespace qvGraphics;
using namespace qvGraphicsTests;
using qvMaths::Matrix;
using qvMaths::Vector;

namespace
{
    // A user hook that writes a recognisable pattern and tells when it is deleted.
    class PatternSlot : public ShaderPassCustomSlot
    {
    public:
        // The flag has to outlive the hook, since the destructor writes to it; null leaves the
        // deletion unreported.
        explicit PatternSlot(bool* deleted = nullptr) : m_deleted(deleted) { _typeName = "pattern"; }
        ~PatternSlot() override
        {
            if (m_deleted != nullptr)
                *m_deleted = true;
        }
        // Has to match the eight bytes written below, because the caller allocates the destination
        // from this number.
        unsigned int getDataByteSize() override { return 8; }
        void fillDataBuffer(void* destination) override
        {
            // Writes 0xA0 up to 0xA7. Eight different values make a shifted or shortened copy show
            // up in a byte comparison.
            for (unsigned char i = 0; i < 8; ++i)
                static_cast<unsigned char*>(destination)[i] = static_cast<unsigned char>(0xA0 + i);
        }

    private:
        bool* m_deleted;
    };

    // The buffer has exactly the size the slot reports, so that size and the bytes written are
    // tested together.
    Bytes fill(ShaderPassMemorySlot& slot)
    {
        return filled(slot.getDataSize(), [&slot](unsigned char* out) { slot.fillDataBuffer(out); });
    }

    // The camera-fed kinds with the value each must supply for a camera.
    struct CameraKind
    {
        ShaderPassMemorySlot::DATA_TYPE type;
        const char* name;
        unsigned int size;
        // The setters of these kinds share one signature, so a test can call them from the table.
        // Passing null leaves the choice to the active render camera.
        void (ShaderPassMemorySlot::*set)(Camera*);
        // A function and not stored bytes, because the same row is used for different cameras.
        std::function<Bytes(Camera*)> expected;
    };

    // The table is static and returned by reference. Lambdas in the tests keep references to its
    // rows, which would dangle if the function returned a copy.
    const std::vector<CameraKind>& cameraKinds()
    {
        using Slot = ShaderPassMemorySlot;
        static const std::vector<CameraKind> kinds = {
            {Slot::CAM_CORNERS_WORLD, "camCornersWorld", 64, &Slot::setAsCamCornersWorld, [](Camera* c) { return cornerBytes(c, true); }},
            {Slot::CAM_CORNERS_VIEW, "camCornersView", 64, &Slot::setAsCamCornersView, [](Camera* c) { return cornerBytes(c, false); }},
            {Slot::PROJECTION_PARAMETERS, "projectionParams", 16, &Slot::setAsProjectionParameters,
             [](Camera* c) {
                 // For near 0.5 and far 50 the four values are 50 / 49.5, about 1.0101, then -25 /
                 // 49.5 / 50, about -0.0101, and the two distances themselves.
                 const float n = c->getNear();
                 const float f = c->getFar();
                 return floatBytes({f / (f - n), -(f * n) / (f - n) / f, n, f});
             }},
            {Slot::VIEW_MATRIX, "viewMatrix", 64, &Slot::setAsViewMatrix, [](Camera* c) { return matrixBytes(c->getViewMatrix()); }},
            {Slot::VIEW_MATRIX_INV, "viewMatrixInv", 64, &Slot::setAsViewMatrixInv,
             [](Camera* c) { return matrixBytes(c->getViewMatrix().getInverseMat4()); }},
            {Slot::PROJECTION_MATRIX, "projMatrix", 64, &Slot::setAsProjectionMatrix,
             [](Camera* c) { return matrixBytes(c->getProjectionMatrix()); }},
            {Slot::PROJECTION_MATRIX_INV, "projMatrixInv", 64, &Slot::setAsProjectionMatrixInv,
             [](Camera* c) { return matrixBytes(c->getProjectionMatrix().getInverseMat4()); }},
            {Slot::CAMERA_POSITION, "camPosition", 16, &Slot::setAsCameraPosition,
             [](Camera* c) { return vectorBytes({c->getAbsoluteTransform().getPositionComponent()}); }},
            {Slot::CAMERA_DIRECTION_WORLD, "camDirectionWorld", 16, &Slot::setAsCameraDirectionWorld, [](Camera* c) {
                 // A direction carries w = 0, unlike the position, which is expected with w = 1.
                 const Vector front = c->getAbsoluteFront();
                 return vectorBytes({Vector(front.x, front.y, front.z, 0.f)});
             }},
        };
        return kinds;
    }

    using PassSlotTest = ShaderSlotFixture;

    TEST_F(PassSlotTest, EveryKindSuppliesItsValueByteForByte)
    {
        Texture* target = sizedTexture("target", 640, 480, 1, 3);
        // The target size kind takes no argument and reads the active target, so one must be set
        // before any slot is filled.
        TextureManager::getInstanceRef().setActiveRenderTarget(target);
        // Sixteen different numbers, so that a transposed or reordered matrix cannot pass.
        const Matrix counting(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
        struct Case
        {
            ShaderPassMemorySlot::DATA_TYPE type;
            const char* name;
            unsigned int size;
            std::function<void(ShaderPassMemorySlot&)> set;
            Bytes expected;
            float tolerance;
        };
        // The rows written out here use literal numbers and do not rely on the camera's own
        // getters for the expected value.
        std::vector<Case> cases = {
            {ShaderPassMemorySlot::VECTOR, "vector", 16, [](ShaderPassMemorySlot& s) { s.setFromVector(Vector(1.f, 0.5f, 0.f, 2.f)); },
             floatBytes({1.f, 0.5f, 0.f, 2.f}), 0.f},
            {ShaderPassMemorySlot::MATRIX, "matrix", 64, [&](ShaderPassMemorySlot& s) { s.setFromMatrix(counting); },
             floatBytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 0.f},
            {ShaderPassMemorySlot::TARGET_SIZE, "targetSize", 16, [](ShaderPassMemorySlot& s) { s.setAsTargetSize(); },
             intBytes({640, 480, 1, 3}), 0.f},
            {ShaderPassMemorySlot::TEXTURE_SIZE, "textureSize", 16, [this](ShaderPassMemorySlot& s) { s.setAsTextureSize(texture); },
             intBytes({16, 8, 6, 5}), 0.f},
            {ShaderPassMemorySlot::CUSTOM, "custom", 8, [](ShaderPassMemorySlot& s) { s.setAsCustom(new PatternSlot()); },
             Bytes{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}, 0.f},
            // The eye stands at (1, 2, 3) and looks along +x.
            {ShaderPassMemorySlot::CAMERA_POSITION, "camPosition", 16, [this](ShaderPassMemorySlot& s) { s.setAsCameraPosition(eye); },
             floatBytes({1.f, 2.f, 3.f, 1.f}), 0.f},
            {ShaderPassMemorySlot::CAMERA_DIRECTION_WORLD, "camDirectionWorld", 16,
             [this](ShaderPassMemorySlot& s) { s.setAsCameraDirectionWorld(eye); }, floatBytes({1.f, 0.f, 0.f, 0.f}), 1e-6f},
            {ShaderPassMemorySlot::PROJECTION_PARAMETERS, "projectionParams", 16,
             [this](ShaderPassMemorySlot& s) { s.setAsProjectionParameters(eye); },
             floatBytes({50.f / 49.5f, -25.f / 49.5f / 50.f, 0.5f, 50.f}), 1e-7f},
        };
        // Adds the camera kinds with values worked out from the camera. Position, direction and
        // projection parameters thus occur twice, once against literals and once against the
        // getters. Capturing kind by reference is fine because the table is static.
        for (const CameraKind& kind : cameraKinds())
            cases.push_back({kind.type, kind.name, kind.size, [this, &kind](ShaderPassMemorySlot& s) { (s.*kind.set)(eye); },
                             kind.expected(eye), kind.type == ShaderPassMemorySlot::CAMERA_DIRECTION_WORLD ? 1e-6f : 0.f});

        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            ShaderPassMemorySlot slot;
            // Each row starts from a new slot, so no payload carries over from the row before.
            c.set(slot);
            EXPECT_EQ(slot.getType(), c.type);
            EXPECT_EQ(slot.getDataTypeAsString(), c.name);
            EXPECT_EQ(slot.getDataSize(), c.size);
            expectBytes(fill(slot), c.expected, c.tolerance);
        }
    }

    // A slot set with null does not store the active camera. It keeps null and asks the manager at
    // each fill, so one slot can follow the render camera as it changes.
    TEST_F(PassSlotTest, CameraKindsWithoutACameraReadTheActiveRenderCameraAndNoCameraAtAllReadsZeros)
    {
        for (const CameraKind& kind : cameraKinds())
        {
            SCOPED_TRACE(kind.name);
            ShaderPassMemorySlot slot;
            (slot.*kind.set)(nullptr);
            // Null is what marks the slot as open; a stored camera would stop it from following
            // the active one.
            EXPECT_EQ(slot.getData(), nullptr);
            CameraManager::getInstanceRef().setActiveRenderCam(active);
            expectBytes(fill(slot), kind.expected(active), kind.type == ShaderPassMemorySlot::CAMERA_DIRECTION_WORLD ? 1e-6f : 0.f);
            // The active camera is read at each fill, not when the slot is set.
            CameraManager::getInstanceRef().setActiveRenderCam(eye);
            expectBytes(fill(slot), kind.expected(eye), kind.type == ShaderPassMemorySlot::CAMERA_DIRECTION_WORLD ? 1e-6f : 0.f);
            // With no camera in the slot and none active, the slot keeps its size and the buffer
            // is filled with zeros, not left as it was.
            CameraManager::getInstanceRef().setActiveRenderCam(nullptr);
            expectBytes(fill(slot), Bytes(kind.size, 0));
        }
    }

    TEST_F(PassSlotTest, SizeSlotsWithoutATextureOrAnActiveTargetSupplyZeros)
    {
        // Cleared explicitly, so that the first fill has no target to read.
        TextureManager::getInstanceRef().setActiveRenderTarget(nullptr);
        ShaderPassMemorySlot target;
        target.setAsTargetSize();
        expectBytes(fill(target), intBytes({0, 0, 0, 0}));
        // The slot is not set again. The new size appears because the target is looked up during
        // the fill.
        TextureManager::getInstanceRef().setActiveRenderTarget(texture);
        expectBytes(fill(target), intBytes({16, 8, 6, 5}));

        ShaderPassMemorySlot size;
        size.setAsTextureSize(nullptr);
        // A missing texture does not change the layout: four integers are still reserved, so the
        // slots after it keep their offsets.
        EXPECT_EQ(size.getDataSize(), 16u);
        expectBytes(fill(size), intBytes({0, 0, 0, 0}));
        // A declaration naming a texture that is not registered yet.
        importJson(size, R"({"dataType": "textureSize", "texName": "later"})");
        // The import keeps the kind even though the name cannot be resolved, and the size reads as
        // zeros. A missing camera, by contrast, is created on import.
        EXPECT_EQ(size.getType(), ShaderPassMemorySlot::TEXTURE_SIZE);
        expectBytes(fill(size), intBytes({0, 0, 0, 0}));
    }

    TEST_F(PassSlotTest, TimeSuppliesItsPeriodAndTheTimersModuloTimeAfterTicking)
    {
        ShaderPassMemorySlot slot;
        slot.setAsTime(250);
        EXPECT_EQ(slot.getDataSize(), 16u);
        // For the time kind, the payload behind getData() is a ShaderPassTimeData, so the test can
        // look at the timer the slot uses.
        const auto* time = static_cast<const ShaderPassTimeData*>(slot.getData());
        EXPECT_EQ(time->timer.getCurrentModulo(), 250u);
        const Bytes bytes = fill(slot);
        float values[4];
        std::memcpy(values, bytes.data(), sizeof values);
        EXPECT_EQ(values[0], 250.f);
        // The timer is read after the fill, so the two agree only if the slot wrote the time it
        // had just ticked to.
        EXPECT_EQ(values[1], static_cast<float>(time->timer.getCurrentModuloTime()));
        // The time wraps at the period, so it lies below 250 however long the test has been
        // running.
        EXPECT_LT(values[1], 250.f);
        EXPECT_EQ(values[2], 0.f);
        EXPECT_EQ(values[3], 0.f);

        // Periods of 0 and 1 both wrap at 1 ms, and each keeps the period it was given.
        for (unsigned int period : {0u, 1u})
        {
            slot.setAsTime(period);
            // The slot is already of the time kind, so the new period goes into the existing
            // payload and the pointer taken above stays valid.
            EXPECT_EQ(slot.getData(), time) << "the time payload is reused";
            EXPECT_EQ(time->timer.getCurrentModulo(), 1u);
            // Whole milliseconds modulo 1 are always 0, so the second value is predictable here in
            // spite of the running clock.
            expectBytes(fill(slot), floatBytes({static_cast<float>(period), 0.f, 0.f, 0.f}));
            qvExport::Node node;
            slot.exportClassToTree(&node);
            // The export writes the period as given and not the wrap used by the timer, so 0 stays
            // 0 instead of turning into 1.
            EXPECT_EQ(node.getMemberValue("moduloMs")->getValueAsInt(), static_cast<int>(period));
        }
    }

    TEST_F(PassSlotTest, SettingTheKindASlotHasRefreshesThePayloadAndAnotherKindReleasesIt)
    {
        ShaderPassMemorySlot slot;
        EXPECT_EQ(slot.getType(), ShaderPassMemorySlot::UNKNOWN);
        EXPECT_EQ(slot.getDataSize(), 0u);
        // Until a kind is chosen, a slot has neither a size nor a payload.
        EXPECT_EQ(slot.getData(), nullptr);
        EXPECT_EQ(slot.getSlotType(), "ShaderPassMemorySlot");

        slot.setFromVector(Vector(1.f, 2.f, 3.f, 4.f));
        Vector* payload = slot.getDataAsVector();
        slot.setFromVector(Vector(5.f, 6.f, 7.f, 8.f));
        // Setting the same kind again writes into the existing vector, so pointers handed out
        // earlier remain valid and show the new values.
        EXPECT_EQ(slot.getDataAsVector(), payload);
        EXPECT_EQ(*payload, Vector(5.f, 6.f, 7.f, 8.f));
        EXPECT_EQ(slot.getDataSize(), 16u);

        slot.setAsViewMatrix(eye);
        // The slot keeps the very camera it was given, without a copy. The manager goes on owning
        // it.
        EXPECT_EQ(slot.getData(), eye);
        EXPECT_EQ(slot.getDataSize(), 64u);
        // The kind stays but the camera is given up, so the slot is back to following the active
        // one.
        slot.setAsViewMatrix(nullptr);
        EXPECT_EQ(slot.getData(), nullptr);
        EXPECT_EQ(slot.getType(), ShaderPassMemorySlot::VIEW_MATRIX);
        // Another camera kind is another kind: the camera given is stored.
        slot.setAsViewMatrixInv(eye);
        EXPECT_EQ(slot.getData(), eye);

        slot.setFromMatrix(Matrix());
        Matrix* matrix = slot.getDataAsMatrix();
        slot.setFromMatrix(Matrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1));
        // Matrices behave as vectors do: the same storage receives the new numbers.
        EXPECT_EQ(slot.getDataAsMatrix(), matrix);
        EXPECT_EQ(matrix->m[1][1], 2.f);

        slot.setAsTargetSize();
        // The target is looked up at fill time, so there is nothing to store although the slot has
        // a size.
        EXPECT_EQ(slot.getData(), nullptr);
        EXPECT_EQ(slot.getDataSize(), 16u);
        // The memory checkers of the native build report any payload these changes failed to release.
        slot.setAsTime(10);
        // Replaces the time payload and is itself released when the slot goes out of scope.
        slot.setAsCustom(new PatternSlot());
    }

    TEST_F(PassSlotTest, ACustomSlotOwnsItsHookAndKeepsTheOneItIsHandedAgain)
    {
        // The flags are declared before the inner block because the second one is written when the
        // slot is destroyed at its end.
        bool firstDeleted = false;
        bool secondDeleted = false;
        auto* first = new PatternSlot(&firstDeleted);
        {
            ShaderPassMemorySlot slot;
            slot.setAsCustom(first);
            // The same pointer again must be a no-op. Deleting the old hook before storing the new
            // one would destroy the one being kept.
            slot.setAsCustom(first);
            EXPECT_FALSE(firstDeleted);
            EXPECT_EQ(slot.getData(), first);
            EXPECT_EQ(fill(slot).size(), 8u);

            // A different hook takes over: the old one is deleted at once, while the new one lives
            // until the slot ends.
            slot.setAsCustom(new PatternSlot(&secondDeleted));
            EXPECT_TRUE(firstDeleted);
            EXPECT_FALSE(secondDeleted);
        }
        EXPECT_TRUE(secondDeleted);
    }

    TEST_F(PassSlotTest, ExportWritesTheKindAndWhatItReadsFrom)
    {
        // There is an active target, yet the expected text of the target size kind names no
        // texture, as the slot only records that it follows the target.
        TextureManager::getInstanceRef().setActiveRenderTarget(texture);
        struct Case
        {
            std::function<void(ShaderPassMemorySlot&)> set;
            std::string json;
        };
        // Floats are written with six significant digits, so 1234567 becomes 1.23457e+06, while
        // the sign of a negative zero is kept. Matrix rows are separated by a comma and a space. A
        // camera kind set with null exports no "viewCam" at all, which distinguishes following the
        // active camera from naming one.
        const std::vector<Case> cases = {
            {[](ShaderPassMemorySlot&) {}, R"({"slotType":"ShaderPassMemorySlot","dataType":"unknwon"})"},
            {[](ShaderPassMemorySlot& s) { s.setFromVector(Vector(1.f, 0.5f, 0.f, 2.f)); },
             R"({"slotType":"ShaderPassMemorySlot","dataType":"vector","values":"1,0.5,0,2"})"},
            {[](ShaderPassMemorySlot& s) { s.setFromMatrix(Matrix()); },
             R"({"slotType":"ShaderPassMemorySlot","dataType":"matrix","values":"1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1"})"},
            {[](ShaderPassMemorySlot& s) { s.setFromVector(Vector(-1.5e-7f, 1234567.f, 0.1f, -0.f)); },
             R"({"slotType":"ShaderPassMemorySlot","dataType":"vector","values":"-1.5e-07,1.23457e+06,0.1,-0"})"},
            {[this](ShaderPassMemorySlot& s) { s.setAsCameraDirectionWorld(eye); },
             R"({"slotType":"ShaderPassMemorySlot","dataType":"camDirectionWorld","viewCam":"eye"})"},
            {[](ShaderPassMemorySlot& s) { s.setAsProjectionMatrix(nullptr); },
             R"({"slotType":"ShaderPassMemorySlot","dataType":"projMatrix"})"},
            {[this](ShaderPassMemorySlot& s) { s.setAsTextureSize(texture); },
             R"({"slotType":"ShaderPassMemorySlot","dataType":"textureSize","texName":"albedo"})"},
            {[](ShaderPassMemorySlot& s) { s.setAsTargetSize(); }, R"({"slotType":"ShaderPassMemorySlot","dataType":"targetSize"})"},
            {[](ShaderPassMemorySlot& s) { s.setAsTime(300); },
             R"({"slotType":"ShaderPassMemorySlot","dataType":"time","moduloMs":300})"},
            {[](ShaderPassMemorySlot& s) { s.setAsCustom(new PatternSlot()); },
             R"({"slotType":"ShaderPassMemorySlot","dataType":"custom","typename":"pattern"})"},
        };
        for (const Case& c : cases)
        {
            ShaderPassMemorySlot slot;
            c.set(slot);
            EXPECT_EQ(compactJsonOf(slot), compactJson(c.json));
        }
    }

    TEST_F(PassSlotTest, EveryKindRoundTripsThroughItsDeclaration)
    {
        // The numbers are short enough to survive the six-digit text exactly. A period of 0 is
        // included because the timer wraps it differently from what the export must give back.
        const std::vector<std::function<void(ShaderPassMemorySlot&)>> setters = {
            [](ShaderPassMemorySlot& s) { s.setFromVector(Vector(1.f, 0.5f, 0.f, 2.f)); },
            [](ShaderPassMemorySlot& s) { s.setFromMatrix(Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0.25f)); },
            [this](ShaderPassMemorySlot& s) { s.setAsTextureSize(texture); },
            [](ShaderPassMemorySlot& s) { s.setAsTargetSize(); },
            [](ShaderPassMemorySlot& s) { s.setAsTime(0); },
            [](ShaderPassMemorySlot& s) { s.setAsTime(4000); },
            [](ShaderPassMemorySlot& s) { s.setAsViewMatrix(nullptr); },
        };
        std::vector<std::function<void(ShaderPassMemorySlot&)>> all = setters;
        // The camera kinds are added with eye, a named camera that the import can find again; the
        // null camera is covered by a row above.
        for (const CameraKind& kind : cameraKinds())
            all.push_back([this, &kind](ShaderPassMemorySlot& s) { (s.*kind.set)(eye); });
        for (const auto& set : all)
        {
            ShaderPassMemorySlot original;
            set(original);
            const std::string json = jsonOf(original);
            ShaderPassMemorySlot copy;
            importJson(copy, json);
            SCOPED_TRACE(json);
            EXPECT_EQ(copy.getType(), original.getType());
            EXPECT_EQ(copy.getDataSize(), original.getDataSize());
            // Exporting the copy again compares the stored values too, which the checks of type
            // and size would not notice.
            EXPECT_EQ(jsonOf(copy), json);
            // Cameras and textures come back as the very objects.
            const ShaderPassMemorySlot::DATA_TYPE type = original.getType();
            // Vectors, matrices and times are owned by their slot, so the copy has a payload of
            // its own at another address.
            if (type != ShaderPassMemorySlot::VECTOR && type != ShaderPassMemorySlot::MATRIX && type != ShaderPassMemorySlot::TIME)
            {
                // For the target size and the view matrix set with null, both sides are null.
                EXPECT_EQ(copy.getData(), original.getData());
            }
        }
    }

    TEST_F(PassSlotTest, ImportFillsGapsWithDefaultsAndMakesMissingCameras)
    {
        ShaderPassMemorySlot slot;
        // Without "values" the vector is filled with zeros, w included.
        importJson(slot, R"({"dataType": "vector"})");
        EXPECT_EQ(*slot.getDataAsVector(), Vector(0.f, 0.f, 0.f, 0.f));
        // Numbers beyond those given keep the identity's.
        importJson(slot, R"({"dataType": "matrix", "values": "2, 3"})");
        // The numbers are taken row by row, so 2 and 3 land in the first two places of the first
        // row.
        EXPECT_EQ(slot.getDataAsMatrix()->m[0][0], 2.f);
        EXPECT_EQ(slot.getDataAsMatrix()->m[0][1], 3.f);
        EXPECT_EQ(slot.getDataAsMatrix()->m[1][1], 1.f);
        EXPECT_EQ(slot.getDataAsMatrix()->m[3][3], 1.f);
        EXPECT_EQ(slot.getDataAsMatrix()->m[3][0], 0.f);
        // A period that is not a number is replaced by 1.
        importJson(slot, R"({"dataType": "time", "moduloMs": "fast"})");
        EXPECT_EQ(static_cast<const ShaderPassTimeData*>(slot.getData())->moduloMs, 1.f);

        importJson(slot, R"({"dataType": "viewMatrixInv", "viewCam": "newcomer"})");
        Camera* made = CameraManager::getInstanceRef().get("newcomer");
        // The camera did not exist before, so the import must have registered one under this name.
        // The slot then refers to that same object.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(slot.getData(), made);
        // No camera name means null and so the active camera; the camera of the previous import
        // must not be kept.
        importJson(slot, R"({"dataType": "camPosition"})");
        EXPECT_EQ(slot.getData(), nullptr);

        // Without a texture name a size slot stays what it was.
        importJson(slot, R"({"dataType": "textureSize"})");
        // The kind is still the one from the import before, so the incomplete declaration was
        // ignored as a whole.
        EXPECT_EQ(slot.getType(), ShaderPassMemorySlot::CAMERA_POSITION);

        for (const char* json : {R"({"dataType": "colour"})", R"({"dataType": 3})", R"({})"})
        {
            // Each round starts from a slot with a payload, so the checks show that an unreadable
            // kind also clears what was there. ShaderInstanceMemorySlot keeps its old kind for
            // such input.
            slot.setFromVector(Vector(1.f, 1.f, 1.f, 1.f));
            importJson(slot, json);
            EXPECT_EQ(slot.getType(), ShaderPassMemorySlot::UNKNOWN) << json;
            EXPECT_EQ(slot.getDataSize(), 0u);
            EXPECT_EQ(slot.getData(), nullptr);
        }
    }

    TEST_F(PassSlotTest, AnImportedCustomSlotHoldsAPlaceholderThatWarnsOnce)
    {
        ShaderPassMemorySlot slot;
        importJson(slot, R"({"dataType": "custom", "typename": "windField"})");
        EXPECT_EQ(slot.getType(), ShaderPassMemorySlot::CUSTOM);
        // Until the real hook is set, the placeholder takes up no space in the buffer.
        EXPECT_EQ(slot.getDataSize(), 0u);
        // Messages from the import are dropped, so the count covers the two fills only.
        log.entries.clear();
        fill(slot);
        fill(slot);
        // Two fills but a single entry: a slot filled over and over does not flood the log.
        ASSERT_EQ(log.entries.size(), 1u);
        EXPECT_EQ(log.entries[0].message, "Custom slot is being used but not properly initialized. TypeName found : 'windField'. "
                                          "Check that the pass slot is set after importing the shader.");
        EXPECT_EQ(log.entries[0].source, "ShaderPassCustomDummySlot");

        ShaderPassMemorySlot unnamed;
        importJson(unnamed, R"({"dataType": "custom"})");
        // The payload of a custom slot is the hook itself, so it can be cast back to read its
        // name.
        EXPECT_EQ(static_cast<ShaderPassCustomSlot*>(unnamed.getData())->getTypeName(), "Unspecified");

        // The owner puts the real hook in: the placeholder goes, the hook's bytes count.
        slot.setAsCustom(new PatternSlot());
        // The size goes from 0 to 8, so the owner has to set its hooks before relying on a
        // buffer's size or offsets.
        EXPECT_EQ(slot.getDataSize(), 8u);
    }
}
