#pragma once

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/core/NamedManager.h>
#include <QuenvarMemory/StringView.h>

#include <unordered_map>

namespace qvGraphics
{
    class CameraManager;
    class RenderContext;
}
QV_EXTERN_SINGLETON(QV_GRAPHICS_API, qvGraphics::CameraManager);

namespace qvGraphics
{
    inline void setNameOf(Camera* camera, const qvMemory::StringView& name)
    {
        camera->setName(name);
    }

    inline bool isHiddenObject(const Camera* camera)
    {
        return camera->getHidden();
    }

    // Names and owns every camera, and decides per render context which camera renders, which culls and
    // which chooses levels of detail.
    class QV_GRAPHICS_API CameraManager : public NamedManager<CameraManager, Camera>
    {
    public:
        CameraManager() : NamedManager("CameraManager") {}

        // No role keeps the erased camera: the active roles fall back to the default camera, the default
        // role to null.
        void erase(const qvMemory::StringView& name);

        Camera* getActiveRenderCam() const { return m_activeRenderCam; }
        void setActiveRenderCam(Camera* camera) { m_activeRenderCam = camera; }
        Camera* getActiveCullingCam() const { return m_activeCullingCam; }
        void setActiveCullingCam(Camera* camera) { m_activeCullingCam = camera; }
        Camera* getActiveLodCam() const { return m_activeLodCam; }
        void setActiveLodCam(Camera* camera) { m_activeLodCam = camera; }
        Camera* getDefaultCam() const { return m_defaultCam; }
        void setDefaultCam(Camera* camera) { m_defaultCam = camera; }
        Camera* getActiveContextCam() const { return m_activeContextCam; }
        void setActiveContextCam(Camera* camera) { m_activeContextCam = camera; }

        void setContextRenderCam(RenderContext* context, Camera* camera) { m_contextRenderCams[context] = camera; }
        void setContextCullingCam(RenderContext* context, Camera* camera) { m_contextCullingCams[context] = camera; }
        void setContextLodCam(RenderContext* context, Camera* camera) { m_contextLodCams[context] = camera; }
        // The context's own camera of the role, else the render camera (itself falling back to the default).
        Camera* getContextRenderCam(RenderContext* context) const;
        Camera* getContextCullingCam(RenderContext* context) const;
        Camera* getContextLodCam(RenderContext* context) const;

        void resetRenderCamToActiveContext() { m_activeRenderCam = m_activeContextCam; }
        void resetCullingCamToActiveContext() { m_activeCullingCam = m_activeContextCam; }
        void resetLodCamToActiveContext() { m_activeLodCam = m_activeContextCam; }
        void resetRenderCamToDefault() { m_activeRenderCam = m_defaultCam; }
        void resetCullingCamToDefault() { m_activeCullingCam = m_defaultCam; }
        void resetLodCamToDefault() { m_activeLodCam = m_defaultCam; }

        // Makes the context's cameras the active ones and lets those that follow context switches take the
        // context's aspect ratio.
        void prepareForContext(RenderContext* context);

    protected:
        Camera* _createObject() override { return new Camera(); }

    private:
        using ContextCams = std::unordered_map<RenderContext*, Camera*>;

        void _forgetRoles(Camera* camera);

        Camera* m_activeRenderCam = nullptr;
        Camera* m_activeCullingCam = nullptr;
        Camera* m_activeLodCam = nullptr;
        Camera* m_defaultCam = nullptr;
        Camera* m_activeContextCam = nullptr;
        ContextCams m_contextRenderCams;
        ContextCams m_contextCullingCams;
        ContextCams m_contextLodCams;
    };
}
