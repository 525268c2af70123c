/*
 * Turns clicks in the pass windows into requests for the engine, and shows a pass description in
 * those same windows. Each setting's entry point passes a trigger suffix that finds its row in the
 * settings table; one of three helpers then posts a check state, opens a chooser or collects typed
 * texts. The helpers look the selected pass up from the panel's base name and post nothing when
 * there is none. In the other direction, refreshPass picks the window of the pass's kind, and that
 * kind's refresh method walks the same table to fill the controls.
 */
#include <qvEditor/compositors/passes/CompositorPassInterfaceCallbacks.h>

#include <qvEditor/compositors/CompositorStructureMessages.h>
#include <qvEditor/compositors/passes/PassSettingRows.h>
#include <qvEditor/compositors/passes/PassWindowKinds.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/panels/PopupList.h>
#include <qvEditor/resourcePanels/PanelControls.h>

#include <cstdint>

namespace qvEditor
{
    namespace
    {
        // The row bound to the trigger; every entry point names its own.
        const PassSettingRow& rowOf(const char* trigger) { return *passSettingRowOf(trigger); }

        // Shared by the check boxes of the settings. rowOf dereferences the table's answer, so the
        // suffix an entry point passes has to be the trigger of an existing row: renaming one
        // means renaming the other.
        bool checkValue(qvWinUi::CheckBox* check, const qvMemory::String& baseName, const char* trigger)
        {
            const std::optional<SelectedPass> at = selectedPass(baseName);
            // Without a selected pass nothing is posted, and the box keeps the state the click
            // gave it.
            if (at && check != nullptr)
                rowOf(trigger).postCheck(*at, check->isChecked());
            return true;
        }

        // The handler reads the selection when the choice is confirmed, not when the chooser opened.
        bool openChooser(const qvMemory::String& baseName, const char* trigger)
        {
            // Only decides whether the chooser opens; the address found here is not kept.
            if (!selectedPass(baseName))
                return true;
            const PassSettingRow& row = rowOf(trigger);
            qvWinUi::Component* window = findPanelPart("", row.chooser);
            // The window's user data is cast without a type check, so row.chooser must name a
            // window whose data is a PopupListManipulator. A missing window or null data ends the
            // click with nothing opened.
            auto* chooser = window != nullptr ? static_cast<PopupListManipulator*>(window->getData()) : nullptr;
            if (chooser == nullptr)
                return true;
            // Assigning onChoice replaces the handler of an earlier opening, so a choice goes to
            // the panel and setting that opened the chooser last. The base name and the post
            // function are captured by value because the handler runs after this call has
            // returned, when the baseName reference may no longer be valid.
            chooser->onChoice = [baseName, post = row.postName](const qvMemory::StringView& chosen) {
                if (const std::optional<SelectedPass> at = selectedPass(baseName))
                    post(*at, chosen);
            };
            // Comes after the handler is in place, so a choice cannot reach the handler of an
            // earlier opening. The trigger suffix serves a second time here, to find the button
            // the list is placed near.
            PopupListCreator::showNear(chooser, findPanelPart(baseName, trigger));
            return true;
        }

        // The edit boxes keep what was typed.
        bool editValues(const qvMemory::String& baseName, const char* trigger)
        {
            const std::optional<SelectedPass> at = selectedPass(baseName);
            if (!at)
                return true;
            const PassSettingRow& row = rowOf(trigger);
            // Sized for the largest row, so row.parts must not exceed MAX_SETTING_PARTS. A row
            // with 2 parts fills texts[0] and texts[1] and leaves the others as default strings.
            qvMemory::String texts[MAX_SETTING_PARTS];
            for (size_t part = 0; part < row.parts; ++part)
            {
                qvWinUi::Component* edit = findPanelPart(baseName, row.shown[part]);
                // One missing edit box drops the whole request: the parts of a setting are posted
                // together or not at all.
                if (edit == nullptr)
                    return true;
                texts[part] = qvMemory::String(edit->getLabel());
            }
            // The texts are handed over exactly as typed. Nothing is parsed or range-checked here,
            // so that is left to the row's post function.
            row.postTexts(*at, row, texts);
            return true;
        }

        // Fills the controls of one kind by going through the rows of all kinds and skipping those
        // whose kind differs from pass.type. A row added to the table for a kind is therefore
        // shown without a change here.
        void showSettingsOfKind(const PassUiData& pass, const qvMemory::String& baseName)
        {
            for (const PassSettingRow& row : passSettingRows())
            {
                if (row.kind != pass.type)
                    continue;
                // A check row has a single control, shown[0], which takes a state instead of a
                // text; the continue keeps the label loop below from writing on it.
                if (row.display == PASS_SETTING_SHOWN_CHECK_STATE)
                {
                    setChecked(findPanelPart<qvWinUi::CheckBox>(baseName, row.shown[0]), row.shownCheck(pass));
                    continue;
                }
                // The part number picks both the control and the text. A row with 3 parts sets
                // shown[0], shown[1] and shown[2] from parts 0, 1 and 2 of the same value.
                for (size_t part = 0; part < row.parts; ++part)
                    setLabel(findPanelPart(baseName, row.shown[part]), row.shownText(pass, row.display, part));
            }
        }

        // Answers the address of the table's own element, not of a copy, because refreshPass
        // compares that address with the elements it loops over. Null means the type has no
        // window.
        const PassWindowKind* windowKindOf(int32_t type)
        {
            // Must stay a reference: with a copy, the returned address would point to a loop
            // variable that is gone.
            for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
                if (kind.type == type)
                    return &kind;
            return nullptr;
        }
    }

    // Makes the kind boxes act like radio buttons. The box already has its new state when this
    // runs: clicking the ticked box arrives as unticked, so it is ticked again and nothing is
    // posted, while clicking another box moves the tick there and posts that kind.
    bool CompositorPassInterfaceCallbacks::passTypeCheckCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName)
    {
        if (check == nullptr)
            return true;
        const std::optional<SelectedPass> at = selectedPass(baseName);
        if (!at)
        {
            // Undoes the tick, since there is no pass the kind could apply to.
            check->setChecked(false);
            return true;
        }
        // A kind cannot be switched off, only replaced by another.
        if (!check->isChecked())
        {
            check->setChecked(true);
            return true;
        }
        // Unticks the clicked box as well, which is why it has to be ticked again after the loop.
        for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
            setChecked(findPanelPart<qvWinUi::CheckBox>(baseName, kind.check), false);
        check->setChecked(true);
        // The user data holds the kind number itself in place of an address, and is never
        // dereferenced. Going through intptr_t gives an integer as wide as the pointer before it
        // is narrowed, so a stored value of 3 comes out as type 3.
        const auto passType = int32_t(reinterpret_cast<intptr_t>(check->getData()));
        // This is only a request: the boxes already show the new kind, while the stored
        // description is not touched here.
        MessageOrchestrator::getInstance()->postToEngine(
            new CompositorPassTypeMessage(at->compositor, at->node, at->operations, at->pass, passType));
        return true;
    }

    // The binder takes the callback from a row, and the callback finds the row again by its
    // trigger. A row's onCheck or onClick must therefore be the entry point that passes that same
    // row's trigger; otherwise a click would act on another setting.
    bool CompositorPassInterfaceCallbacks::clearPassColorCheckCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName)
    {
        return checkValue(check, baseName, "_CLEAR_COLOR_CHECK");
    }
    bool CompositorPassInterfaceCallbacks::clearPassDepthCheckCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName)
    {
        return checkValue(check, baseName, "_CLEAR_DEPTH_CHECK");
    }
    bool CompositorPassInterfaceCallbacks::monoPassTransparentCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName)
    {
        return checkValue(check, baseName, "_MONO_TRANSPARENT");
    }
    bool CompositorPassInterfaceCallbacks::postPassBackCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName)
    {
        return checkValue(check, baseName, "_POST_BACK");
    }
    bool CompositorPassInterfaceCallbacks::scenePassTransparentCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName)
    {
        return checkValue(check, baseName, "_SCENE_TRANSPARENT");
    }

    // The chooser entry points ignore the button they are given, as openChooser finds it again
    // from the base name and the suffix.
    bool CompositorPassInterfaceCallbacks::computePassShaderCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_COMPUTE_SHADER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::instancingPassShaderCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_INSTANCING_SHADER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::instancingPassBlendCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_INSTANCING_BLEND_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::instancingPassRasterCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_INSTANCING_RASTER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::instancingPassDepthCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_INSTANCING_DEPTH_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::instancingPassCamCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_INSTANCING_CAM_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::instancingPassMeshCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_INSTANCING_MESH_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::monoPassShaderCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_MONO_SHADER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::monoPassBlendCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_MONO_BLEND_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::monoPassRasterCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_MONO_RASTER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::monoPassDepthCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_MONO_DEPTH_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::monoPassCamCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_MONO_CAM_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::monoPassRqSpecialCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_MONO_RQ_SPECIAL_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::postPassShaderCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_POST_SHADER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::postPassBlendCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_POST_BLEND_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::postPassCamCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_POST_CAM_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::onRaytracingPassShaderButton(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_RAYTRACING_SHADER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::onRaytracingPassRenderQueueButton(qvWinUi::Button*,
                                                                             const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_RAYTRACING_RQ_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::scenePassBlendCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_SCENE_BLEND_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::scenePassRasterCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_SCENE_RASTER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::scenePassDepthCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_SCENE_DEPTH_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::scenePassCamCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_SCENE_CAM_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::scenePassRqSpecialCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return openChooser(baseName, "_SCENE_RQ_SPECIAL_BUTTON");
    }

    // The suffix names the button, not the edit boxes: which boxes are read, and how many, comes
    // from the row's shown and parts.
    bool CompositorPassInterfaceCallbacks::clearPassColorCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return editValues(baseName, "_CLEAR_COLOR_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::clearPassIndexCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return editValues(baseName, "_CLEAR_INDEX_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::computePassThreadsCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return editValues(baseName, "_COMPUTE_THREADS_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::instancingPassNumberCall(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return editValues(baseName, "_INSTANCING_NUMBER_BUTTON");
    }
    bool CompositorPassInterfaceCallbacks::onRaytracingPassUpdateButton(qvWinUi::Button*, const qvMemory::String& baseName)
    {
        return editValues(baseName, "_RAYTRACING_UPDATE_BUTTON");
    }

    void CompositorPassInterfaceCallbacks::refreshPass(const PassUiData* pass, const qvMemory::String& baseName)
    {
        if (pass == nullptr)
        {
            for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
                setChecked(findPanelPart<qvWinUi::CheckBox>(baseName, kind.check), false);
            return;
        }
        // Set before the kind is looked up, so a pass whose type has no window still shows its
        // name. Its boxes and windows then stay as they were.
        setLabel(findPanelPart(baseName, "_PASS_NAME_EDIT"), pass->name);
        const PassWindowKind* shown = windowKindOf(pass->type);
        if (shown == nullptr)
            return;
        for (const PassWindowKind& kind : PASS_WINDOW_KINDS)
        {
            // Comparing addresses works because shown points into this same table, so exactly one
            // element matches.
            setChecked(findPanelPart<qvWinUi::CheckBox>(baseName, kind.check), &kind == shown);
            // A missing window is passed over, and the remaining kinds are still updated.
            if (qvWinUi::Component* window = findPanelPart(baseName, kind.window))
                window->setVisibility(&kind == shown);
        }
        // Runs the refresh method stored for the kind, after its window has been made visible and
        // the others hidden.
        shown->refresh(*pass, baseName);
    }

    // The rows shown depend on pass.type and not on which refresh method is called, so a
    // description of another kind would fill that other kind's controls. Apart from
    // refreshMonoPass, these methods only forward to showSettingsOfKind.
    void CompositorPassInterfaceCallbacks::refreshClearPass(const PassUiData& pass, const qvMemory::String& baseName)
    {
        showSettingsOfKind(pass, baseName);
    }
    void CompositorPassInterfaceCallbacks::refreshComputePass(const PassUiData& pass, const qvMemory::String& baseName)
    {
        showSettingsOfKind(pass, baseName);
    }
    void CompositorPassInterfaceCallbacks::refreshInstancingPass(const PassUiData& pass, const qvMemory::String& baseName)
    {
        showSettingsOfKind(pass, baseName);
    }

    // The renderer's passes know a named render queue only: its row is the one the user can edit, and the
    // interval row, which has no callback, is disabled.
    void CompositorPassInterfaceCallbacks::refreshMonoPass(const PassUiData& pass, const qvMemory::String& baseName)
    {
        showSettingsOfKind(pass, baseName);
        // Both loops run at every refresh, so the enabled states do not depend on how the window
        // was left before.
        for (const char* named : {"_MONO_RQ_SPECIAL", "_MONO_RQ_SPECIAL_BUTTON"})
            setEnabled(findPanelPart(baseName, named), true);
        for (const char* interval : {"_MONO_RQ_MIN", "_MONO_RQ_MAX", "_MONO_RQ_INTERVAL_BUTTON"})
            setEnabled(findPanelPart(baseName, interval), false);
    }

    void CompositorPassInterfaceCallbacks::refreshPostPass(const PassUiData& pass, const qvMemory::String& baseName)
    {
        showSettingsOfKind(pass, baseName);
    }
    void CompositorPassInterfaceCallbacks::refreshRaytracingPass(const PassUiData& pass, const qvMemory::String& baseName)
    {
        showSettingsOfKind(pass, baseName);
    }
    void CompositorPassInterfaceCallbacks::refreshScenePass(const PassUiData& pass, const qvMemory::String& baseName)
    {
        showSettingsOfKind(pass, baseName);
    }
}
