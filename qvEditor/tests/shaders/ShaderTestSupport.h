/*
 * Lets a test send shader requests through the editor's two queues and then read the outcome on
 * both sides, in the renderer's shader and in the tracker's description. A request goes in through
 * post(), which returns only after both sides have run, so the next line can read the result. The
 * make helpers work differently: they create and load resources straight in the renderer's
 * managers, without a request. The label functions turn the bindings of either side into the same
 * strings, so the two lists can be compared as they are.
 */
#pragma once

#include <qvEditor/tests/resourcePanels/ResourcePanelTestSupport.h>

#include <qvEditor/buffers/BufferKind.h>
#include <qvEditor/resourcePanels/EditorTextureSizeSlot.h>
#include <qvEditor/states/SamplerKind.h>
#include <qvEditor/shaders/ShaderEditMessages.h>
#include <qvEditor/shaders/ShaderKind.h>
#include <qvEditor/shaders/ShaderMessageInternals.h>
#include <qvEditor/shaderPrograms/ShaderProgramKind.h>
#include <qvEditor/shaderPrograms/ShaderProgramTypes.h>
#include <qvEditor/textures/TextureEngineDataTracker.h>
#include <qvEditor/textures/TextureKind.h>

#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <testSupport/nullGraphics/NullTexture.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qvEditorTests
{
    // "space:slot:name" per binding, in order: of a description's list, and of the renderer's.
    inline std::vector<std::string> shaderBindingLabels(const std::vector<qvEditor::ShaderBindingUiData>& records)
    {
        // The space comes first: a binding in space 1, slot 3, of a resource named "tex" gives
        // "1:3:tex".
        std::vector<std::string> found;
        for (const qvEditor::ShaderBindingUiData& binding : records)
            found.push_back(std::to_string(binding.space) + ":" + std::to_string(binding.slot) + ":" +
                            text(binding.resourceName));
        return found;
    }
    // The accessor is passed as a member function pointer, and Resource is deduced from what it
    // returns. One loop thus serves each kind of bound resource, and the extra argument tells this
    // overload from the one above.
    template <class Resource>
    std::vector<std::string> shaderBindingLabels(
        const qvGraphics::Shader* owner,
        const qvGraphics::ShaderBoundResourceDesc<Resource>* (qvGraphics::Shader::*perIndex)(unsigned int) const)
    {
        std::vector<std::string> found;
        // Stops at the first null, so the accessor has to return null one past the last binding.
        for (unsigned int index = 0; const auto* binding = (owner->*perIndex)(index); ++index)
            found.push_back(std::to_string(binding->_space) + ":" + std::to_string(binding->_slot) + ":" +
                            text(binding->_resource->getResourceName()));
        return found;
    }

    // Shaders on the null back-end with the start-up's choosers and no panel: requests are posted as the
    // shader panel posts them and both queues drained; announcements are run on the UI side alone.
    class ShaderDataTest : public ResourcePanelTest
    {
    protected:
        using PassSlot = qvGraphics::ShaderPassMemorySlot;

        // The trackers are singletons and would carry their records into the next test. They are
        // killed before the base fixture takes down its own part.
        void TearDown() override
        {
            qvEditor::ShaderUiDataTracker::kill();
            qvEditor::ShaderProgramUiDataTracker::kill();
            qvEditor::TextureUiDataTracker::kill();
            qvEditor::TextureEngineDataTracker::kill();
            qvEditor::BufferUiDataTracker::kill();
            qvEditor::SamplerUiDataTracker::kill();
            ResourcePanelTest::TearDown();
        }

        // Expects a request made with new and does not delete it here. After the call both queues
        // have been run, so callers need no further step.
        void post(qvEditor::Message* request)
        {
            qvEditor::MessageOrchestrator::getInstance()->postToEngine(request);
            runBothSides();
        }

        static qvMemory::StringView view(const std::string& name)
        {
            return qvMemory::StringView(name.data(), name.size());
        }
        static qvEditor::ShaderUiDataTracker* tracker() { return qvEditor::ShaderUiDataTracker::getInstance(); }
        // record() and shader() look up the same name on the two sides: the description in the
        // tracker, the object in the renderer. A test that checks just one of them misses a side
        // that was not told.
        static qvEditor::ShaderUiData* record(const std::string& name) { return tracker()->find(view(name)); }
        static qvGraphics::Shader* shader(const std::string& name)
        {
            return qvGraphics::ShaderManager::getInstance()->get(view(name));
        }

        // Created through its request, so that the tracker holds it too.
        qvGraphics::Shader* createShader(const std::string& name)
        {
            // The shader can be looked up only after post() has run the engine side; until then
            // the request is merely queued.
            post(new qvEditor::CreateShaderMessage(view(name)));
            return shader(name);
        }

        static qvTestSupport::NullTexture* makeTexture(const std::string& name, unsigned int width = 4,
                                                       unsigned int height = 4, unsigned int mips = 1,
                                                       unsigned int depth = 1)
        {
            // The cast holds because these tests run on the null back-end, whose textures are
            // NullTexture. The sizes are set before load(), so that the texture is loaded with
            // them.
            auto* texture = static_cast<qvTestSupport::NullTexture*>(
                qvGraphics::TextureManager::getInstance()->createOrRetrieve(view(name)));
            texture->setWidth(width);
            texture->setHeight(height);
            texture->setMips(mips);
            texture->setDepthOrArraySize(depth);
            texture->load();
            return texture;
        }

        // A compiled program of the editor's type (1 pipeline, 2 geometry, 3 compute, 4 raytracing).
        static qvGraphics::Program* makeProgram(const std::string& name, int editorType)
        {
            // The sources depend on the type and have to be set before load().
            qvGraphics::Program* program = qvGraphics::ProgramManager::getInstance()->createOrRetrieve(view(name));
            program->setFromMemory(qvEditor::defaultProgramSources(editorType));
            program->load();
            return program;
        }

        static qvGraphics::Buffer* makeBuffer(const std::string& name)
        {
            qvGraphics::Buffer* buffer = qvGraphics::BufferManager::getInstance()->createOrRetrieve(view(name));
            buffer->load();
            return buffer;
        }

        // The renderer's first buffer at (slot, space).
        static PassSlot* passSlot(qvGraphics::Shader* owner, unsigned int space, unsigned int slot, unsigned int index)
        {
            // The renderer takes slot before space, the reverse of this helper. Both are unsigned,
            // so the compiler would not notice a mix-up. Null means that no constant buffer is
            // bound there.
            qvGraphics::ConstantBuffer* buffer = owner->getConstantBuffer(slot, space);
            return buffer != nullptr ? buffer->getPassMemorySlotReadOnly(index) : nullptr;
        }

        // The hook's 16 bytes as four numbers.
        static std::vector<uint32_t> hookValues(qvGraphics::ShaderPassCustomSlot* hook)
        {
            // The nines show what the hook leaves untouched: one that writes two numbers only
            // gives those two followed by 9, 9.
            uint32_t values[4] = {9, 9, 9, 9};
            hook->fillDataBuffer(values);
            return std::vector<uint32_t>(values, values + 4);
        }

        // The editor log starts empty again (it keeps only its newest lines).
        static void freshLog()
        {
            // Detaching and attaching again is what empties the log, so both calls are needed, in
            // this order.
            qvEditor::EditorLogger::getInstance()->detachLoggers();
            qvEditor::EditorLogger::getInstance()->attachLoggers();
        }
    };
}
