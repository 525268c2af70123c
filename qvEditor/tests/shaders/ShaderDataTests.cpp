/*
 * Checks how an engine shader is described to the editor's interface, and how the editor's own
 * texture-size slot behaves. The first tests build a shader by hand, then compare the description
 * made from it, the announcements of the resources it uses, and the shader chooser as shaders are
 * renamed and erased. The later ones follow the hook that stands in for the renderer's
 * texture-size slot: which size it writes, how slots become hooks and are exported as plain slots
 * again, and what it reads once its texture is erased. Bindings are passed to the engine as slot
 * then space, but the descriptions and labels put space first.
 */
#include "ShaderTestSupport.h"

#include <qvEditor/textures/TextureSizeHooks.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/scene/Camera.h>

#include <memory>

using qvEditorTests::text;

namespace
{
    using ShaderData = qvEditorTests::ShaderDataTest;
    using qvEditor::EditorTextureSizeSlot;

    // Builds a shader with one example of each case, then reads the description back by position:
    // the order of the add() calls is the order of the slots checked below. The second half reuses
    // the shader with different programs.
    TEST_F(ShaderData, FillFromEngineDescribesEveryPassSlotKindBindingAndInstanceSlot)
    {
        qvGraphics::Shader* owner = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("described");
        makeTexture("albedo");
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->createOrRetrieve("viewCam");
        // Slot 2 in space 1; the two numbers differ so that a swap would show in the checks of
        // space and slot.
        qvGraphics::ConstantBuffer* buffer = owner->addConstantBuffer(2, 1);
        const auto add = [buffer] { return buffer->addPassMemorySlot(); };
        add()->setFromVector(qvMaths::Vector(1.f, 2.f, 3.f, 4.f));
        qvMaths::Matrix matrix;
        // Gives each element its own value, row * 4 + column: row 2, column 1 holds 9 and must
        // come back as values[9]. A transposed copy would put 6 there.
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                matrix.m[row][column] = float(row * 4 + column);
        add()->setFromMatrix(matrix);
        add()->setAsViewMatrix(camera);
        // No camera is given, so the description must come back with an empty resource name.
        add()->setAsCamCornersWorld(nullptr);
        // The default texture counts as no choice: the slot keeps its kind, but its resource name
        // is described as empty.
        add()->setAsTextureSize(qvGraphics::TextureManager::getInstance()->get("QUENVAR_DEFAULT_TEXTURE"));
        add()->setAsCustom(new EditorTextureSizeSlot(qvGraphics::TextureManager::getInstance()->get("albedo")));
        add()->setAsTime(250);
        // A custom slot that is not the editor's hook. It is described as kind 15, with no
        // resource name and with its values at zero.
        add()->setAsCustom(new qvGraphics::ShaderPassCustomDummySlot());
        owner->addTexture(qvGraphics::TextureManager::getInstance()->get("albedo"), 3, 0);
        owner->addSampler(qvGraphics::SamplerManager::getInstance()->createOrRetrieve("smp"), 1, 2);
        owner->addUavBuffer(makeBuffer("uav"), 0, 0);
        owner->addInstanceMemorySlot()->setAsWorldMatrix();
        owner->addInstanceMemorySlot()->setAsWorldMatrixInvTranspose();
        owner->setMaxInstancePerBuffer(64);

        qvEditor::ShaderUiData data;
        data.fillFromEngine(owner);
        EXPECT_EQ(text(data.name), "described");
        EXPECT_EQ(data.programKind, 0);
        EXPECT_EQ(text(data.programName), "");
        ASSERT_EQ(data.constantBuffers.size(), 1u);
        EXPECT_EQ(data.constantBuffers[0].space, 1u);
        EXPECT_EQ(data.constantBuffers[0].slot, 2u);
        const std::vector<qvEditor::ShaderPassSlotUiData>& slots = data.constantBuffers[0].slots;
        // An ASSERT, because the checks below index up to slots[7].
        ASSERT_EQ(slots.size(), 8u);
        EXPECT_EQ(slots[0].type, 1);
        EXPECT_EQ((std::vector<float>(slots[0].values.begin(), slots[0].values.begin() + 4)),
                  (std::vector<float>{1, 2, 3, 4}));
        EXPECT_EQ(slots[1].type, 2);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(slots[1].values[size_t(i)], float(i)) << i;
        EXPECT_EQ(slots[2].type, 8);
        EXPECT_EQ(text(slots[2].resourceName), "viewCam");
        EXPECT_EQ(slots[3].type, 3);
        EXPECT_EQ(text(slots[3].resourceName), "");
        EXPECT_EQ(slots[4].type, 7);
        EXPECT_EQ(text(slots[4].resourceName), "");
        // The editor's hook shows as the texture-size kind.
        EXPECT_EQ(slots[5].type, 7);
        EXPECT_EQ(text(slots[5].resourceName), "albedo");
        EXPECT_EQ(slots[6].type, 14);
        EXPECT_EQ(slots[6].getTimeModulo(), 250u);
        EXPECT_EQ(slots[7].type, 15);
        EXPECT_EQ(text(slots[7].resourceName), "");
        for (float value : slots[7].values)
            EXPECT_EQ(value, 0.f);
        // The labels read space:slot:name. The texture was bound with (3, 0) and gives
        // "0:3:albedo"; the sampler was bound with (1, 2) and gives "2:1:smp".
        EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.textures), (std::vector<std::string>{"0:3:albedo"}));
        EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.samplers), (std::vector<std::string>{"2:1:smp"}));
        EXPECT_EQ(qvEditorTests::shaderBindingLabels(data.uavBuffers), (std::vector<std::string>{"0:0:uav"}));
        EXPECT_EQ(data.instanceSlotTypes, (std::vector<int32_t>{1, 2}));
        EXPECT_EQ(data.maxInstancePerBuffer, 64u);

        // The program's kind; without a program the fields stay as they were.
        const struct
        {
            int editorType;
            int32_t kind;
        } programs[] = {{3, 3}, {2, 1}, {1, 1}, {4, 4}};
        // Types 1 and 2 both map to kind 1, while 3 and 4 keep their number. The type is part of
        // the program's name, so each row gets a program of its own.
        for (const auto& row : programs)
        {
            owner->setProgram(makeProgram("prog" + std::to_string(row.editorType), row.editorType));
            // A fresh description for each row, so that nothing left from the previous one can
            // satisfy the checks.
            qvEditor::ShaderUiData described;
            described.fillFromEngine(owner);
            EXPECT_EQ(described.programKind, row.kind) << row.editorType;
            EXPECT_EQ(text(described.programName), "prog" + std::to_string(row.editorType));
        }
        // This program comes straight from the manager, not from makeProgram, so it has a name but
        // no type to describe: the kind is 0.
        qvGraphics::Program* none = qvGraphics::ProgramManager::getInstance()->createOrRetrieve("uncompiled");
        owner->setProgram(none);
        data.fillFromEngine(owner);
        EXPECT_EQ(data.programKind, 0);
        owner->setProgram(nullptr);
        // Planted so that a name left alone can be told from one that was cleared or filled again.
        data.programName = "kept";
        data.fillFromEngine(owner);
        EXPECT_EQ(text(data.programName), "kept");
    }

    // Calls the announcement three times on one shader, changing its program and bindings in
    // between. The exact lists check the order as well as the content, and the trackers keep what
    // earlier calls added, which turns "created" into "already existant".
    TEST_F(ShaderData, UsedResourcesAreAnnouncedProgramFirstThenTexturesVisibleSamplersAndComputeUavs)
    {
        qvGraphics::Shader* owner = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("user");
        qvGraphics::Texture* backBuffer = makeTexture("backBuffer");
        // The flag alone keeps this texture out of the announcements, although it is bound to the
        // first slot.
        backBuffer->setBackBufferTex(true);
        owner->addTexture(backBuffer, 0, 0);
        owner->addTexture(makeTexture("albedo"), 1, 0);
        // A buffer bound as a texture keeps its place among the textures but is announced as a
        // buffer.
        owner->addTexture(makeBuffer("data"), 2, 0);
        owner->addTexture(makeTexture("normals"), 3, 0);
        qvGraphics::Sampler* hidden = qvGraphics::SamplerManager::getInstance()->createOrRetrieve("hiddenSampler");
        hidden->setHidden(true);
        owner->addSampler(hidden, 0, 0);
        owner->addSampler(qvGraphics::SamplerManager::getInstance()->createOrRetrieve("visibleSampler"), 1, 0);
        owner->addUavBuffer(makeBuffer("uavA"), 0, 0);
        owner->addUavBuffer(makeBuffer("uavB"), 1, 0);

        const auto announced = [owner] {
            // The log is emptied first, so each returned history holds the lines of one call only.
            // Posting merely queues the messages; the lines appear once the interface side has
            // executed them.
            freshLog();
            qvEditor::ShaderMessageInternals::postUsedResourcesToUi(owner);
            qvEditor::MessageOrchestrator::getInstance()->executeUiMessages();
            return qvEditorTests::history();
        };
        // A pipeline shader: no UAV announcement.
        owner->setProgram(makeProgram("scene", 1));
        EXPECT_EQ(announced(), (std::vector<std::string>{
                                   "[Editor] Shader program created : scene.",
                                   "[Editor] Texture created : albedo.",
                                   "[Editor] Buffer created : data.",
                                   "[Editor] Texture created : normals.",
                                   "[Editor] Sampler created : visibleSampler.",
                               }));
        // Being left out of the log is not enough: neither resource may have gained a record.
        EXPECT_EQ(qvEditor::TextureUiDataTracker::getInstance()->find("backBuffer"), nullptr);
        EXPECT_EQ(qvEditor::SamplerUiDataTracker::getInstance()->find("hiddenSampler"), nullptr);

        // A compute shader announces its UAV buffers; what the trackers hold is reported as known.
        owner->setProgram(makeProgram("compute", 3));
        EXPECT_EQ(announced(), (std::vector<std::string>{
                                   "[Editor] Shader program created : compute.",
                                   "[Editor] Texture already existant : albedo.",
                                   "[Editor] Buffer already existant : data.",
                                   "[Editor] Texture already existant : normals.",
                                   "[Editor] Sampler already existant : visibleSampler.",
                                   "[Editor] Buffer created : uavA.",
                                   "[Editor] Buffer created : uavB.",
                               }));
        // With no program there is no program line, and with slot 1 of space 0 unbound "albedo" is
        // gone too. The buffer in slot 2 therefore comes first.
        owner->setProgram(nullptr);
        owner->forgetTexture(1, 0);
        EXPECT_EQ(announced().front(), "[Editor] Buffer already existant : data.");
    }

    // Follows the chooser's labels through creation, a refused rename, an accepted one and two
    // erasures, comparing them with the records and the engine's shaders after the messages are
    // run.
    TEST_F(ShaderData, TheTrackerKeepsTheShaderChooserInStepWithoutAttachedData)
    {
        createShader("first");
        createShader("second");
        auto* chooser = static_cast<qvWinUi::ListBox*>(component("SHADER_POP_UP_LISTLISTBOX"));
        // After the entries of the renderer's built-in shaders, which the start-up lists.
        const auto labels = [chooser] {
            std::vector<std::string> found = ResourcePanelTest::labels(chooser);
            // rfind with position 0 matches only at the start of the label, so it acts as a prefix
            // test. A name with "QUENVAR_" further in stays in the list.
            found.erase(std::remove_if(found.begin(), found.end(),
                                       [](const std::string& label) { return label.rfind("QUENVAR_", 0) == 0; }),
                        found.end());
            return found;
        };
        EXPECT_EQ(labels(), (std::vector<std::string>{"first", "second"}));
        // Entries are identified by label and carry no pointer, so a renamed or erased shader
        // cannot leave a stale one behind in the list.
        EXPECT_EQ(chooser->getItemFromLabel("first")->getAttachedData(), nullptr);

        // A rename onto a held name is refused on both sides; the two descriptions stay.
        post(new qvEditor::RenameShaderMessage("first", "second"));
        ASSERT_NE(record("first"), nullptr);
        ASSERT_NE(record("second"), nullptr);
        // Two distinct shaders must remain; had the refused rename gone through in the engine,
        // these lookups could no longer give two different ones.
        EXPECT_NE(shader("first"), shader("second"));
        post(new qvEditor::RenameShaderMessage("first", "third"));
        EXPECT_EQ(record("first"), nullptr);
        EXPECT_EQ(text(record("third")->name), "third");
        EXPECT_EQ(labels(), (std::vector<std::string>{"second", "third"}));
        post(new qvEditor::EraseShaderMessage("third"));
        // Erasing a name nobody holds must leave the list as it is, with "second" still in it.
        post(new qvEditor::EraseShaderMessage("unknown"));
        EXPECT_EQ(labels(), (std::vector<std::string>{"second"}));
        EXPECT_EQ(shader("third"), nullptr);
    }

    // A window record whose copy of a texture that follows the back buffer is 32 x 16.
    class TextureSizeHookTest : public qvEditorTests::ShaderDataTest
    {
    protected:
        void TearDown() override
        {
            // The window records point to textures in their copy maps, so they are dropped before
            // the base fixture is torn down.
            qvEditor::EngineWindowEngineDataTracker::kill();
            ShaderDataTest::TearDown();
        }
    };

    // The hook gives the copy's size only if the texture is marked as following the back buffer
    // and the active context has a window record holding a copy. The conditions are brought in one
    // at a time, so each expectation differs from the one before by a single change.
    TEST_F(TextureSizeHookTest, WritesTheWindowCopysSizeWhereTheWindowIsDrawnAndTheTexturesOwnElsewhere)
    {
        qvGraphics::Texture* target = makeTexture("target", 64, 32, 7, 1);
        qvGraphics::Texture* copy = makeTexture("target_view", 32, 16, 6, 1);
        qvGraphics::Texture* volume = makeTexture("volume", 8, 8, 4, 5);
        EditorTextureSizeSlot hook(target);
        // Four 32-bit values of 4 bytes each, the same four that hookValues() returns.
        EXPECT_EQ(hook.getDataByteSize(), 16u);
        EXPECT_EQ(text(hook.getTypeName()), "EDITOR_TEXTURE_SIZE");

        qvGraphics::RenderContextManager* contexts = qvGraphics::RenderContextManager::getInstance();
        qvGraphics::RenderContext* drawn = contexts->getDefaultRenderContext();
        auto window = std::make_unique<qvEditor::EngineWindowEngineData>();
        // The copy differs from its source in its first three values, 32, 16, 6 against 64, 32, 7,
        // so a result tells which of the two textures was read.
        window->copyMap[target] = copy;
        // The record is keyed by the render context and handed over to the tracker; window is
        // empty afterwards.
        qvEditor::EngineWindowEngineDataTracker::getInstance()->insert(drawn, std::move(window));
        // The hook is not told which window it writes for, so the context has to be active before
        // its values are read.
        contexts->activateContext(drawn);

        // Not following the back buffer: the texture's own size, window or not.
        EXPECT_EQ(hookValues(&hook), (std::vector<uint32_t>{64, 32, 7, 1}));
        // Marks the target as following the back buffer. Window and active context are unchanged,
        // so this mark alone moves the result from 64 x 32 to 32 x 16.
        qvEditor::TextureEngineDataTracker::getInstance()->insert(target, true);
        EXPECT_EQ(hookValues(&hook), (std::vector<uint32_t>{32, 16, 6, 1}));
        // Another context's window keeps no copy.
        qvEditor::EngineWindowEngineDataTracker::getInstance()->erase(drawn);
        EXPECT_EQ(hookValues(&hook), (std::vector<uint32_t>{64, 32, 7, 1}));
        // The same hook can be pointed at another texture. This one has 5 as its last value, which
        // shows that the 1 seen so far is read from the texture and not fixed.
        hook.setTexture(volume);
        EXPECT_EQ(hookValues(&hook), (std::vector<uint32_t>{8, 8, 4, 5}));
    }

    // Takes one buffer through the whole round: slots become hooks, the hooks are exported as
    // plain slots, a second shader reads those and gets hooks again, and at last the texture is
    // erased under both shaders.
    TEST_F(TextureSizeHookTest, ConversionBothWaysKeepsTheTextureAndAnErasedTextureLeavesTheDefault)
    {
        makeTexture("sized", 16, 8, 5, 1);
        qvGraphics::Shader* owner = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("hooked");
        // Slot 0 of space 3, which passSlot() below takes in the other order, as (3, 0, index).
        qvGraphics::ConstantBuffer* buffer = owner->addConstantBuffer(0, 3);
        // Index 0 is a plain vector that the conversion must pass over; indexes 1 to 3 are the
        // three forms that must become hooks.
        buffer->addPassMemorySlot()->setFromVector(qvMaths::Vector(1.f, 1.f, 1.f, 1.f));
        buffer->addPassMemorySlot()->setAsTextureSize(qvGraphics::TextureManager::getInstance()->get("sized"));
        buffer->addPassMemorySlot()->setAsTextureSize(nullptr);
        auto* placeholder = new qvGraphics::ShaderPassCustomDummySlot();
        // A dummy slot that carries the hook's type name but no texture: it must become a hook
        // too, on the default texture.
        placeholder->setTypeName(EditorTextureSizeSlot::TYPE_NAME);
        buffer->addPassMemorySlot()->setAsCustom(placeholder);

        qvEditor::TextureSizeHooks::replaceSlotsWithHooks(owner);
        // of() gives null for a slot that is not a hook, which is how the vector is shown to be
        // untouched.
        EXPECT_EQ(EditorTextureSizeSlot::of(buffer->getPassMemorySlotReadOnly(0)), nullptr);
        qvGraphics::Texture* fallback = qvGraphics::TextureManager::getInstance()->get("QUENVAR_DEFAULT_TEXTURE");
        // Without this check a null default would equal the null of a hook with no texture, and
        // the comparisons below would prove nothing.
        ASSERT_NE(fallback, nullptr);
        const qvGraphics::Texture* expected[] = {qvGraphics::TextureManager::getInstance()->get("sized"), fallback,
                                                 fallback};
        for (unsigned int index = 1; index < 4; ++index)
        {
            EditorTextureSizeSlot* hook = EditorTextureSizeSlot::of(buffer->getPassMemorySlotReadOnly(index));
            ASSERT_NE(hook, nullptr) << index;
            // expected starts at the first hook, so buffer index 1 compares with expected[0], the
            // "sized" texture.
            EXPECT_EQ(hook->getTexture(), expected[index - 1]) << index;
        }
        // Four slots of 16 bytes each: a hook takes as much room as the slot it replaces, so the
        // buffer keeps its layout.
        EXPECT_EQ(buffer->getDataSize(), 64u);

        qvExport::Node tree;
        owner->exportClassToTree(&tree);
        // Works on a tree that is already exported, so the export has to come first. Only the tree
        // is rewritten; the shader keeps its hooks, as the checks after the erasure show.
        qvEditor::TextureSizeHooks::writeHooksAsSlots(owner, &tree);
        qvExport::Node* slots = tree.getMemberValue("constantBuffers")->getArrayElement(0)->getMemberValue("slots");
        qvExport::Node* written = slots->getArrayElement(1);
        EXPECT_EQ(text(written->getMemberValue("dataType")->getValueAsString()), "textureSize");
        EXPECT_EQ(text(written->getMemberValue("slotType")->getValueAsString()), "ShaderPassMemorySlot");
        EXPECT_EQ(text(written->getMemberValue("texName")->getValueAsString()), "sized");
        // The custom type name must be gone, leaving an entry that reads as an ordinary
        // texture-size slot.
        EXPECT_EQ(written->getMemberValue("typename"), nullptr);
        EXPECT_EQ(text(slots->getArrayElement(0)->getMemberValue("dataType")->getValueAsString()), "vector");

        // The renderer reads the written form back as its own slot, which the editor turns into a hook again.
        qvGraphics::Shader* reread = qvGraphics::ShaderManager::getInstance()->createOrRetrieve("reread");
        reread->importClassFromTree(&tree);
        // The import makes the renderer's own slots; of() finds a hook only after this second
        // conversion.
        qvEditor::TextureSizeHooks::replaceSlotsWithHooks(reread);
        EditorTextureSizeSlot* rereadHook = EditorTextureSizeSlot::of(passSlot(reread, 3, 0, 1));
        ASSERT_NE(rereadHook, nullptr);
        EXPECT_EQ(text(rereadHook->getTexture()->getResourceName()), "sized");

        // An erased texture is let go of: the hook reads the default texture.
        qvGraphics::TextureManager::getInstance()->erase("sized");
        // A hook that held on to the erased texture would be left with a dangling pointer. Both
        // shaders are checked, since each has its own hook on "sized".
        EXPECT_EQ(rereadHook->getTexture(), fallback);
        EXPECT_EQ(EditorTextureSizeSlot::of(passSlot(owner, 3, 0, 1))->getTexture(), fallback);
        qvEditor::ShaderUiData data;
        data.fillFromEngine(owner);
        // The hook now reads the default texture, which is described by an empty name, just as in
        // the first test.
        EXPECT_EQ(text(data.constantBuffers[0].slots[1].resourceName), "");
    }
}
