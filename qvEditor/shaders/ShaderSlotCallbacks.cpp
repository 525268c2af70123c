/*
 * Turns the shader panel's buttons, combo and choosers for constant buffers, pass slots and
 * instance slots into requests for the engine. Each handler looks up the selected records by the
 * panel's root name, checks them and the typed input, and posts a message; none of them changes
 * the UI's records itself. The requests name their target by shader name, register space and slot,
 * and index, not by pointer, because the engine works on its own objects. With nothing suitable
 * selected a handler does nothing.
 */
#include <qvEditor/shaders/ShaderInterface.h>

#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/shaders/ShaderBindingMessages.h>
#include <qvEditor/shaders/ShaderPassSlotValues.h>
#include <qvEditor/shaders/ShaderSettingMessages.h>
#include <qvEditor/shaders/ShaderSlotMessages.h>

#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        using ShaderSlotActions = ShaderInterfaceCallbacks;

        void postShaderSlotRequest(Message* request) { MessageOrchestrator::getInstance()->postToEngine(request); }

        float shaderSlotReal(const qvMemory::StringView& rootName, const std::string& suffix)
        {
            return readFloat(panelText(rootName, suffix.c_str()));
        }

        // The index of the record in its sequence, found by address: the list's label order is not the
        // sequence's from ten slots on.
        template <class Record>
        uint32_t shaderRecordIndex(const std::vector<Record>& records, const Record* record)
        {
            // Pointer subtraction counts elements, not bytes: the record at data() + 10 gives 10.
            // The record must lie in this very vector, or the result is meaningless.
            return uint32_t(record - records.data());
        }

        // Accepts null, so callers can pass the result of selectedShader unchecked and may use the
        // shader once this returns true.
        bool isSceneShader(const ShaderUiData* shader)
        {
            return shader != nullptr && shader->programKind == SHADER_PROGRAM_KIND_SCENE;
        }

        // The index of the selected instance slot; false without the shader or the slot.
        bool selectedInstanceSlot(const qvMemory::StringView& rootName, ShaderUiData*& shader, uint32_t& index)
        {
            // The shader is assigned even when the result is false, while the index is written
            // only on success; callers read both only after true.
            shader = ShaderSlotActions::selectedShader(rootName);
            const int32_t* slot = ShaderSlotActions::selectedRecord<int32_t>(rootName, "_INSTANCE_SLOT_LIST");
            if (shader == nullptr || slot == nullptr)
                return false;
            index = shaderRecordIndex(shader->instanceSlotTypes, slot);
            return true;
        }

        // Calls the builder only with a complete selection, so builders may use shader, buffer and
        // slot without checks. It runs before this returns, which is why postShaderPassSlotValue
        // can capture its value by reference.
        void postForShaderPassSlot(const qvMemory::StringView& rootName,
                                   const std::function<Message*(const ShaderPassSlotSelection&)>& request)
        {
            const ShaderPassSlotSelection selection = ShaderPassSlotSelection::of(rootName);
            if (selection.slot != nullptr)
                postShaderSlotRequest(request(selection));
        }

        template <class Request>
        void postShaderPassSlotValue(const qvMemory::StringView& rootName, const typename Request::Value& value)
        {
            postForShaderPassSlot(rootName, [&value](const ShaderPassSlotSelection& at) -> Message* {
                // These four parts form the address by which the message finds the slot again,
                // first in the renderer's shader and then in the description.
                return new Request(at.shader->name, at.buffer->space, at.buffer->slot, at.index, value);
            });
        }

        template <class Request>
        void chooseShaderPassSlotName(const qvMemory::StringView& rootName, const char* chooser)
        {
            // The callback owns a copy of the root name, since a view's text may be gone by the
            // time a choice is made. The selection is also read at that moment, so the value goes
            // to the slot selected then, not to the one selected when the chooser opened.
            ShaderSlotActions::openShaderChooser(chooser, [root = qvMemory::String(rootName)](const qvMemory::StringView& chosen) {
                if (!chosen.empty())
                    postShaderPassSlotValue<Request>(root, qvMemory::String(chosen));
            });
        }
    }

    // All or nothing: if the shader, the buffer or the slot is missing, the result is an empty
    // selection. Testing slot alone therefore tells callers that shader and buffer are set too.
    ShaderPassSlotSelection ShaderPassSlotSelection::of(const qvMemory::StringView& rootName)
    {
        ShaderPassSlotSelection selection;
        selection.shader = ShaderSlotActions::selectedShader(rootName);
        selection.buffer = ShaderSlotActions::selectedRecord<ShaderConstantBufferUiData>(rootName, "_CBUF_LIST");
        ShaderPassSlotUiData* slot = ShaderSlotActions::selectedRecord<ShaderPassSlotUiData>(rootName, "_CBUF_SLOT_LIST");
        if (selection.shader == nullptr || selection.buffer == nullptr || slot == nullptr)
            return ShaderPassSlotSelection{};
        selection.slot = slot;
        selection.index = shaderRecordIndex(selection.buffer->slots, slot);
        return selection;
    }

    void ShaderInterfaceCallbacks::onAddConstantBufferButton(const qvMemory::StringView& rootName)
    {
        if (ShaderUiData* shader = selectedShader(rootName))
            postShaderSlotRequest(new ChangeShaderAddConstantBufferMessage(shader->name, 0));
    }

    void ShaderInterfaceCallbacks::onDelConstantBufferButton(const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = selectedShader(rootName);
        auto* buffer = selectedRecord<ShaderConstantBufferUiData>(rootName, "_CBUF_LIST");
        if (shader != nullptr && buffer != nullptr)
            postShaderSlotRequest(new ChangeShaderDelConstantBufferMessage(shader->name, buffer->space, buffer->slot));
    }

    void ShaderInterfaceCallbacks::onUpdateConstantBufferButton(const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = selectedShader(rootName);
        auto* buffer = selectedRecord<ShaderConstantBufferUiData>(rootName, "_CBUF_LIST");
        if (shader == nullptr || buffer == nullptr)
            return;
        const int32_t space = readInt32(panelText(rootName, "_CBUF_SPACE_EDIT"));
        const int32_t slot = readInt32(panelText(rootName, "_CBUF_SLOT_EDIT"));
        // Zero is valid for both numbers; a negative one stops the whole change, so space and slot
        // are never updated separately.
        if (space < 0 || slot < 0)
        {
            EditorLogger::getInstance()->log("Can't parse new settings (space and / or slot). Aborting.", "Editor");
            return;
        }
        // The first pair is the buffer's present address, by which it is found, and the second the
        // new one: moving a buffer from space 0, slot 1 to slot 3 sends 0, 1, 0, 3.
        postShaderSlotRequest(new ChangeShaderConstantBufferBindingsMessage(shader->name, buffer->space, buffer->slot,
                                                                           uint32_t(space), uint32_t(slot)));
    }

    void ShaderInterfaceCallbacks::onAddPassSlotButton(const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = selectedShader(rootName);
        auto* buffer = selectedRecord<ShaderConstantBufferUiData>(rootName, "_CBUF_LIST");
        if (shader != nullptr && buffer != nullptr)
            postShaderSlotRequest(new ChangeShaderAddPassSlotMessage(shader->name, buffer->space, buffer->slot));
    }

    void ShaderInterfaceCallbacks::onDelPassSlotButton(const qvMemory::StringView& rootName)
    {
        postForShaderPassSlot(rootName, [](const ShaderPassSlotSelection& at) -> Message* {
            return new ChangeShaderDelPassSlotMessage(at.shader->name, at.buffer->space, at.buffer->slot, at.index);
        });
    }

    void ShaderInterfaceCallbacks::onUpPassSlotButton(const qvMemory::StringView& rootName)
    {
        const ShaderPassSlotSelection at = ShaderPassSlotSelection::of(rootName);
        // The first slot has nothing above it to change places with, so index 0 posts nothing.
        if (at.slot != nullptr && at.index > 0)
            postShaderSlotRequest(
                new ChangeShaderUpPassSlotMessage(at.shader->name, at.buffer->space, at.buffer->slot, at.index));
    }

    void ShaderInterfaceCallbacks::onDownPassSlotButton(const qvMemory::StringView& rootName)
    {
        const ShaderPassSlotSelection at = ShaderPassSlotSelection::of(rootName);
        // Stops at the last slot: of three slots, index 1 passes (2 < 3) and index 2 does not (3 <
        // 3). Adding to the index also avoids the unsigned wrap that size() - 1 would give for an
        // empty list.
        if (at.slot != nullptr && size_t(at.index) + 1 < at.buffer->slots.size())
            postShaderSlotRequest(
                new ChangeShaderDownPassSlotMessage(at.shader->name, at.buffer->space, at.buffer->slot, at.index));
    }

    void ShaderInterfaceCallbacks::onPassSlotTypeCombo(qvWinUi::ComboBox* combo, const qvMemory::StringView& rootName)
    {
        qvWinUi::ComboBox::Entry* entry = combo != nullptr ? combo->getCurrentSelection() : nullptr;
        // The entry's attached data is the kind number itself stored in a pointer, not an address,
        // so it is converted back and never dereferenced. A number that setPassSlotType does not
        // know changes nothing.
        if (entry != nullptr)
            postShaderPassSlotValue<ChangeShaderPassSlotTypeMessage>(rootName,
                                                                     uint32_t(reinterpret_cast<uintptr_t>(entry->getAttachedData())));
    }

    void ShaderInterfaceCallbacks::onSlotVectorOkButton(const qvMemory::StringView& rootName)
    {
        const qvMaths::Vector vector(shaderSlotReal(rootName, "_SLOT_VECTOR_X"), shaderSlotReal(rootName, "_SLOT_VECTOR_Y"),
                                     shaderSlotReal(rootName, "_SLOT_VECTOR_Z"), shaderSlotReal(rootName, "_SLOT_VECTOR_W"));
        postShaderPassSlotValue<ChangeShaderUpdateVectorSlotMessage>(rootName, vector);
    }

    // "_SLOT_MATRIX_<r><c>" is value 4r + c, row by row as the constructor takes them.
    void ShaderInterfaceCallbacks::onSlotMatrixOkButton(const qvMemory::StringView& rootName)
    {
        float values[16];
        // Element 6 reads "_SLOT_MATRIX_12", since 6 / 4 is 1 and 6 % 4 is 2.
        for (int element = 0; element < 16; ++element)
            values[element] =
                shaderSlotReal(rootName, "_SLOT_MATRIX_" + std::to_string(element / 4) + std::to_string(element % 4));
        const qvMaths::Matrix matrix(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7],
                                     values[8], values[9], values[10], values[11], values[12], values[13], values[14],
                                     values[15]);
        postShaderPassSlotValue<ChangeShaderUpdateMatrixSlotMessage>(rootName, matrix);
    }

    void ShaderInterfaceCallbacks::onSlotTimeOkButton(const qvMemory::StringView& rootName)
    {
        postShaderPassSlotValue<ChangeShaderUpdateTimeModSlotMessage>(
            rootName, uint32_t(readInt32(panelText(rootName, "_SLOT_TIME_EDIT"))));
    }

    void ShaderInterfaceCallbacks::onSlotCameraSearchButton(const qvMemory::StringView& rootName)
    {
        // The chosen text is sent as it is; ShaderPassSlotCamera::apply recognises the fixed first
        // entry and creates a camera for a name it does not find.
        chooseShaderPassSlotName<ChangeShaderUpdateCameraSlotMessage>(rootName, "CAMERA_POP_UP_LIST");
    }

    void ShaderInterfaceCallbacks::onSlotTextureSearchButton(const qvMemory::StringView& rootName)
    {
        // The name is looked up on the graphics thread; if it is unknown there, the slot keeps its
        // texture and the name is reported.
        chooseShaderPassSlotName<ChangeShaderUpdateTextureSlotMessage>(rootName, "TEXTURE_POP_UP_LIST");
    }

    void ShaderInterfaceCallbacks::onAddInstanceSlotButton(const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = selectedShader(rootName);
        // Instance slots are added only to shaders whose program is of the scene kind; for the
        // others the button has no effect.
        if (isSceneShader(shader))
            postShaderSlotRequest(new ChangeShaderAddInstanceSlotMessage(shader->name));
    }

    void ShaderInterfaceCallbacks::onDelInstanceSlotButton(const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = nullptr;
        uint32_t index = 0;
        // Instance slots carry no name or register, so the index alone identifies the one to
        // delete.
        if (selectedInstanceSlot(rootName, shader, index))
            postShaderSlotRequest(new ChangeShaderDelInstanceSlotMessage(shader->name, index));
    }

    void ShaderInterfaceCallbacks::onUpInstanceSlotButton(const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = nullptr;
        uint32_t index = 0;
        if (selectedInstanceSlot(rootName, shader, index) && index > 0)
            postShaderSlotRequest(new ChangeShaderUpInstanceSlotMessage(shader->name, index));
    }

    void ShaderInterfaceCallbacks::onDownInstanceSlotButton(const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = nullptr;
        uint32_t index = 0;
        // Needs a slot below the selected one: with two slots, index 0 passes (1 < 2) and index 1
        // does not.
        if (selectedInstanceSlot(rootName, shader, index) && size_t(index) + 1 < shader->instanceSlotTypes.size())
            postShaderSlotRequest(new ChangeShaderDownInstanceSlotMessage(shader->name, index));
    }

    void ShaderInterfaceCallbacks::onInstanceMaxOkButton(const qvMemory::StringView& rootName)
    {
        ShaderUiData* shader = selectedShader(rootName);
        if (!isSceneShader(shader))
            return;
        // The text is kept as typed because the log message quotes it when the number is refused.
        const qvMemory::String typed = panelText(rootName, "_INSTANCE_MAX_EDIT");
        const int32_t maximum = readInt32(typed);
        // Zero is refused here, unlike in the binding fields. Everything past this check is at
        // least 1, so the conversion to unsigned keeps its value.
        if (maximum <= 0)
        {
            EditorLogger::getInstance()->log(
                qvMemory::String("Number '") + typed + "' could not be parsed or is 0 or less. This is incorrect.", "Editor");
            return;
        }
        postShaderSlotRequest(new ChangeShaderMaxInstanceSlotMessage(shader->name, uint32_t(maximum)));
    }
}
