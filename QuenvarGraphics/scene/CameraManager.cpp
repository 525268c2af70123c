/*
 * Resolves which camera renders, culls and picks levels of detail for a render context, and
 * removes every use of a camera before it is erased. Lookups go from the per-context maps to the
 * render camera and then the default one. Switching context copies the results into the active
 * roles, which the render queue baking reads.
 */
#include <QuenvarGraphics/scene/CameraManager.h>

#include <QuenvarGraphics/composition/CompositorManager.h>

QV_DEFINE_SINGLETON(qvGraphics::CameraManager);

namespace qvGraphics
{
    namespace
    {
        template <class Map>
        void eraseCamera(Map& map, Camera* camera)
        {
            // One camera may serve several contexts, so the walk goes through the whole map;
            // map.erase hands back the next valid iterator.
            for (auto entry = map.begin(); entry != map.end();)
                entry = entry->second == camera ? map.erase(entry) : std::next(entry);
        }
    }

    void CameraManager::erase(const qvMemory::StringView& name)
    {
        Camera* camera = get(name);
        if (camera == nullptr)
            return;
        // Roles hold raw pointers, so they are cleared while the camera is still registered.
        _forgetRoles(camera);
        forgetInCompositors(camera);
        NamedManager::erase(name);
    }

    void CameraManager::_forgetRoles(Camera* camera)
    {
        eraseCamera(m_contextRenderCams, camera);
        eraseCamera(m_contextCullingCams, camera);
        eraseCamera(m_contextLodCams, camera);
        // Must come before the loop below: an active role holding the erased default then falls
        // back to null, not to the erased camera.
        if (m_defaultCam == camera)
            m_defaultCam = nullptr;
        for (Camera** role : {&m_activeRenderCam, &m_activeCullingCam, &m_activeLodCam, &m_activeContextCam})
        {
            if (*role == camera)
                *role = m_defaultCam;
        }
    }

    Camera* CameraManager::getContextRenderCam(RenderContext* context) const
    {
        const auto found = m_contextRenderCams.find(context);
        return found != m_contextRenderCams.end() ? found->second : m_defaultCam;
    }

    Camera* CameraManager::getContextCullingCam(RenderContext* context) const
    {
        const auto found = m_contextCullingCams.find(context);
        // An entry counts even when it holds null: a null culling camera stored for a context
        // turns culling off there instead of falling back.
        return found != m_contextCullingCams.end() ? found->second : getContextRenderCam(context);
    }

    Camera* CameraManager::getContextLodCam(RenderContext* context) const
    {
        const auto found = m_contextLodCams.find(context);
        return found != m_contextLodCams.end() ? found->second : getContextRenderCam(context);
    }

    void CameraManager::prepareForContext(RenderContext* context)
    {
        m_activeRenderCam = getContextRenderCam(context);
        m_activeCullingCam = getContextCullingCam(context);
        m_activeLodCam = getContextLodCam(context);
        // A role without a camera (a null one stored for the context, or no default) simply has none.
        if (m_activeRenderCam != nullptr && m_activeRenderCam->getAutoUpdateOnContextSwitch())
            m_activeRenderCam->prepareForContext(context);
        if (m_activeCullingCam != nullptr && m_activeCullingCam != m_activeRenderCam &&
            m_activeCullingCam->getAutoUpdateOnContextSwitch())
            m_activeCullingCam->prepareForContext(context);
        if (m_activeLodCam != nullptr && m_activeLodCam != m_activeRenderCam &&
            m_activeLodCam->getAutoUpdateOnContextSwitch())
            m_activeLodCam->prepareForContext(context);
        // Remembered so that the reset...ToActiveContext calls can return to this camera after a
        // role was overridden.
        m_activeContextCam = m_activeRenderCam;
    }
}
