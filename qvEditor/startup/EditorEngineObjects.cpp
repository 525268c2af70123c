/*
 * Sets up what the editor needs inside the engine once the renderer runs. One function feeds a
 * built-in compositor description to the content loader and makes a depth-stencil state. The other
 * moves the active render camera to its starting place and reports whether there was one.
 */
#include <qvEditor/startup/EditorEngineObjects.h>

#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>

namespace qvEditor
{
    namespace
    {
        // Written for the engine's compositor reader: a pass not of its keys would be read as its defaults.
        constexpr const char* BASIC_COMPOSITOR = R"({
    "name": "EDITOR_BASIC_COMPOSITOR",
    "nodes": [
        {"name": "EDITOR_BASIC_NODE", "operations": [
            {"colorTargets": "QUENVAR_BACK_BUFFER", "depthTarget": "QUENVAR_DEPTH_BUFFER", "passes": [
                {"type": "clearTargets", "shouldClearColor": true, "shouldClearDepth": true,
                 "clearColor": "0.0011 0.009 0.035 1.0"},
                {"type": "renderScene"}]}]}]
})";
    }

    void createEditorEngineObjects()
    {
        // The name inside the description repeats BASIC_COMPOSITOR_NAME from the header by hand,
        // so the two have to change together.
        qvGraphics::ContentLoadResult<qvGraphics::Compositor> compositors =
            qvGraphics::ContentLoader::processCompositorSources(BASIC_COMPOSITOR);
        // An empty result is tolerated: nothing is hidden then, and the depth state below is still
        // made.
        if (!compositors._objects.empty())
            compositors._objects.front()->setHidden(true);

        qvGraphics::DepthStencilState* state =
            qvGraphics::DepthStencilStateManager::getInstance()->createOrRetrieve(AXIS_DEPTH_STATE_NAME);
        state->setHidden(true);
        // Without the depth test, what the scene wrote to the depth buffer cannot cover the axes.
        state->setDepthEnabled(false);
        state->setStencilEnabled(false);
        state->load();
    }

    bool placeEditorCamera()
    {
        qvGraphics::Camera* camera = qvGraphics::CameraManager::getInstance()->getActiveRenderCam();
        if (camera == nullptr)
            return false;
        camera->translateAbsolute(qvMaths::Vector(0.f, 1.f, -5.f, 1.f));
        camera->lookAt(qvMaths::Vector(0.f, 0.f, 0.f, 1.f), qvMaths::Vector(0.f, 0.f, 0.f, 0.f));
        return true;
    }
}
