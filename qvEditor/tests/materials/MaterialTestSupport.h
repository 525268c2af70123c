/*
 * Fixtures for tests that exercise materials and their panels on the null graphics back-end. The
 * first posts requests to the engine side, runs both sides until the replies are dealt with, and
 * then reads the result from the UI tracker or the engine's manager. The second builds on it: its
 * set-up opens one panel, and its helpers act on named widgets as a user would. The slider
 * throttle is reached through a static accessor, so set-up gives it a clock owned by the test and
 * tear-down must give the real one back.
 */
#pragma once

#include <qvEditor/tests/TargetChooserTestSupport.h>

#include <qvEditor/materials/MaterialInterface.h>
#include <qvEditor/materials/MaterialKind.h>
#include <qvEditor/materials/PbsMaterialParameters.h>
#include <qvEditor/textures/TextureKind.h>
#include <qvEditor/startup/EditorStartup.h>

#include <QuenvarCalverin/EffectManager.h>
#include <QuenvarCalverin/ImageEnvironmentEffect.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarCalverin/PbsMaterial.h>
#include <QuenvarCalverin/PbsProgramTracker.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <testSupport/nullGraphics/NullTexture.h>

#include <chrono>
#include <string>

namespace qvEditorTests
{
    // Materials of the real materials library on the null back-end, with the start-up's choosers; requests
    // posted as the panels post them, both sides run.
    class MaterialDataTest : public TargetChooserPanelTest
    {
    protected:
        // The editor's trackers and the engine's managers go together, so no record or material of
        // one test is found by the next.
        void killKindSingletons() override
        {
            qvEditor::MaterialUiDataTracker::kill();
            qvEditor::TextureUiDataTracker::kill();
            qvCalverin::EffectManager::kill();
            qvCalverin::ImageEnvironmentProgramTracker::kill();
            qvCalverin::MaterialManager::kill();
            qvCalverin::PbsProgramTracker::kill();
        }

        // Both sides, then what the replies posted (previews, which send nothing back).
        void settleMaterials()
        {
            // A single pass would leave what the reply handlers posted still queued when the test
            // makes its checks.
            runBothSides();
            runBothSides();
        }

        // Takes a newly allocated message and hands the pointer over, so the caller does not touch
        // it afterwards. On return the effects can be checked at once.
        void postMaterialRequest(qvEditor::Message* request)
        {
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(request);
            settleMaterials();
        }

        void createMaterial(const std::string& name) { postMaterialRequest(new qvEditor::CreateMaterialMessage(materialView(name))); }

        // Built from the string's own pointer and length, so the string has to outlive the view's
        // use.
        static qvMemory::StringView materialView(const std::string& name) { return qvMemory::StringView(name.data(), name.size()); }
        static qvEditor::MaterialUiData* materialRecord(const std::string& name)
        {
            return qvEditor::MaterialUiDataTracker::getInstance()->find(materialView(name));
        }
        // The type is tested before the cast, so an unknown name and a material of another type
        // both give nullptr.
        static qvCalverin::PbsMaterial* pbs(const std::string& name)
        {
            qvCalverin::Material* found = qvCalverin::MaterialManager::getInstance()->get(materialView(name));
            return found != nullptr && found->getType() == qvCalverin::PBS ? static_cast<qvCalverin::PbsMaterial*>(found)
                                                                           : nullptr;
        }

        // A loaded 8 x 8 texture the environment filters accept.
        static qvGraphics::Texture* loadedTexture(const std::string& name)
        {
            // The unchecked cast holds because the null back-end is the one creating textures
            // here.
            auto* made = static_cast<qvTestSupport::NullTexture*>(
                qvGraphics::TextureManager::getInstance()->createOrRetrieve(materialView(name)));
            // Size, mips and format are set before load(), so the texture is fully described when
            // it loads.
            made->setWidth(8);
            made->setHeight(8);
            made->setMips(1);
            made->setTextureFormat(qvGraphics::R8G8B8A8_UNORM);
            // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a
            // value; after a failed load the texture is still returned.
            EXPECT_TRUE(made->load()) << name;
            return made;
        }

        static void expectVector(const qvMaths::Vector& actual, float x, float y, float z, float w, const std::string& what)
        {
            EXPECT_FLOAT_EQ(actual.x, x) << what;
            EXPECT_FLOAT_EQ(actual.y, y) << what;
            EXPECT_FLOAT_EQ(actual.z, z) << what;
            EXPECT_FLOAT_EQ(actual.w, w) << what;
        }
    };

    // Material panels over the material data fixture, numbered from 0 in each test, with one panel open and
    // the slider throttle on a clock the test moves.
    class MaterialPanelTest : public MaterialDataTest
    {
    protected:
        void SetUp() override
        {
            MaterialDataTest::SetUp();
            // Must come before open(), so that the panel gets number 0, the default panel of the
            // helpers below.
            qvEditor::MaterialInterfaceCreator::resetInstanceCounter();
            qvEditor::MaterialInterface::registerCreator();
            throttle().reset();
            // The lambda reads the member at each call, so a test moves time just by changing now.
            throttle().setClock([this] { return std::chrono::steady_clock::time_point(now); });
            ASSERT_NE(open(qvEditor::INTERFACE_CONTAINER_TYPE_MATERIAL), nullptr);
            settleMaterials();
        }

        void TearDown() override
        {
            throttle().reset();
            // The lambda set in SetUp holds this; left in place, it would read a destroyed fixture
            // when next called.
            throttle().setClock(&std::chrono::steady_clock::now);
            MaterialDataTest::TearDown();
        }

        static qvEditor::SliderThrottle& throttle() { return qvEditor::MaterialInterfaceCallbacks::sliderThrottle(); }

        // "EDITOR_MATERIAL_<panel><suffix>"
        qvWinUi::Component* materialPart(const std::string& suffix, int panel = 0) const
        {
            // The suffix brings its own underscore: "_LIST" on panel 0 gives
            // "EDITOR_MATERIAL_0_LIST".
            return component("EDITOR_MATERIAL_" + std::to_string(panel) + suffix);
        }
        std::string materialText(const std::string& suffix, int panel = 0) const
        {
            return text(materialPart(suffix, panel)->getLabel());
        }

        // Goes through the creation window's widgets. The first settling puts the new name in the
        // panel's list, which select() needs; the second handles what the selection asked for.
        void createAndSelectMaterial(const std::string& name, int panel = 0)
        {
            component("EDITOR_VALIDATION_NAME_EDIT_MATERIAL_CREATION")->setLabel(materialView(name));
            click(component("EDITOR_VALIDATION_CREATE_MATERIAL_CREATION"));
            settleMaterials();
            select(materialPart("_LIST", panel), name);
            settleMaterials();
        }

        // As the user's drag of the slider.
        static void slide(qvWinUi::Component* slider, float value)
        {
            auto* moved = static_cast<qvWinUi::Slider*>(slider);
            // The value is stored before the callback is called by hand, so a callback that reads
            // the slider sees the new position.
            moved->setCurrent(value);
            moved->getValueChangeCallback()(moved, value);
        }

        static void releaseOn(qvWinUi::Component* component, int button = 1)
        {
            qvWinUi::ClickEventData event;
            event.button = button;
            event.pressed = false;
            component->getClickCallback()(component, event);
        }

        // Time since the clock's epoch, zero at the start of each test.
        std::chrono::steady_clock::duration now{};
    };
}
