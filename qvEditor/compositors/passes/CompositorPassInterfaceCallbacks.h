#pragma once

#include <QuenvarMemory/String.h>

namespace qvWinUi
{
    class Button;
    class CheckBox;
}

namespace qvEditor
{
    struct PassUiData;

    // What the pass windows of a compositor panel do: each click reads the selected pass from the panel's
    // lists and posts one request for it; the refresh shows the selected pass in the window of its kind.
    // Everything is found by the panel's base name at each event; nothing is kept between events. Every
    // callback returns true. UI thread only.
    class CompositorPassInterfaceCallbacks
    {
    public:
        using CheckEntry = bool (*)(qvWinUi::CheckBox* check, const qvMemory::String& baseName);
        using ButtonEntry = bool (*)(qvWinUi::Button* button, const qvMemory::String& baseName);

        // The seven pass-kind check boxes: asks for a new pass of the clicked box's kind (its user data).
        static bool passTypeCheckCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName);

        // Check boxes: post their new state.
        static bool clearPassColorCheckCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName);
        static bool clearPassDepthCheckCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName);
        static bool monoPassTransparentCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName);
        static bool postPassBackCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName);
        static bool scenePassTransparentCall(qvWinUi::CheckBox* check, const qvMemory::String& baseName);

        // "..." buttons: open the chooser of the row's kind, whose "Ok" posts the chosen name.
        static bool computePassShaderCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool instancingPassShaderCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool instancingPassBlendCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool instancingPassRasterCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool instancingPassDepthCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool instancingPassCamCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool instancingPassMeshCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool monoPassShaderCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool monoPassBlendCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool monoPassRasterCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool monoPassDepthCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool monoPassCamCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool monoPassRqSpecialCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool postPassShaderCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool postPassBlendCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool postPassCamCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool onRaytracingPassShaderButton(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool onRaytracingPassRenderQueueButton(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool scenePassBlendCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool scenePassRasterCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool scenePassDepthCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool scenePassCamCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool scenePassRqSpecialCall(qvWinUi::Button* button, const qvMemory::String& baseName);

        // "Ok" and "Update" buttons: post the numbers typed into their row's edit boxes.
        static bool clearPassColorCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool clearPassIndexCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool computePassThreadsCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool instancingPassNumberCall(qvWinUi::Button* button, const qvMemory::String& baseName);
        static bool onRaytracingPassUpdateButton(qvWinUi::Button* button, const qvMemory::String& baseName);

        // Null (nothing selected) unticks the seven kind boxes and leaves the rest as it was; otherwise the
        // name edit shows the pass's name and, for one of the seven kinds, its box is the only one ticked
        // and its window the only one shown, filled from the description. Posts nothing.
        static void refreshPass(const PassUiData* pass, const qvMemory::String& baseName);

        // Each fills its kind's window from a description of that kind; only refreshPass calls them.
        static void refreshClearPass(const PassUiData& pass, const qvMemory::String& baseName);
        static void refreshComputePass(const PassUiData& pass, const qvMemory::String& baseName);
        static void refreshInstancingPass(const PassUiData& pass, const qvMemory::String& baseName);
        static void refreshMonoPass(const PassUiData& pass, const qvMemory::String& baseName);
        static void refreshPostPass(const PassUiData& pass, const qvMemory::String& baseName);
        static void refreshRaytracingPass(const PassUiData& pass, const qvMemory::String& baseName);
        static void refreshScenePass(const PassUiData& pass, const qvMemory::String& baseName);
    };
}
