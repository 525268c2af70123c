/*
 * Describes engine cameras for the UI and copies the placement of the editor's own camera to a
 * named one. CopyCameraParamMessage has two forms: the request to the engine holds only a name,
 * and the reply to the UI holds only a description. Each handler reads just the member that its
 * own form fills in.
 */
#include <qvEditor/cameras/CameraKind.h>

#include <qvEditor/core/MessageOrchestrator.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>

namespace qvEditor
{
    void CameraUiData::fillFromEngine(qvGraphics::Camera* camera)
    {
        name = camera->getName();
        const qvMaths::Vector position = camera->getPositionAbsolute();
        x = position.x;
        y = position.y;
        z = position.z;
    }

    qvGraphics::CameraManager* CameraKind::manager() { return qvGraphics::CameraManager::getInstance(); }

    qvGraphics::ContentLoadResult<qvGraphics::Camera> CameraKind::loadDeclaration(const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadCameraDeclaration(path);
    }

    void CopyCameraParamMessage::executeForUi()
    {
        // A message built from a name has no data, so there is nothing to store.
        if (m_data == nullptr)
            return;
        CameraUiDataTracker* tracker = CameraUiDataTracker::getInstance();
        CameraUiData* stored = tracker->find(m_data->name);
        if (stored == nullptr)
            return;
        *stored = *m_data;
        tracker->notifyUpdated(stored->name);
    }

    void CopyCameraParamMessage::executeForEngine()
    {
        qvGraphics::CameraManager* cameras = CameraKind::manager();
        qvGraphics::Camera* target = cameras->get(m_name);
        qvGraphics::Camera* source = cameras->get(SOURCE_CAMERA);
        if (target == nullptr || source == nullptr)
            return;
        // Orientation is copied in the engine only: CameraUiData has no field for it, so the reply
        // reports just the name and position.
        target->setPositionAbsolute(source->getPositionAbsolute());
        target->setOrientationAbsolute(source->getOrientationAbsolute());
        // The target is described, not the source, and only after the move: the UI handler finds
        // its record by the name in the description.
        MessageOrchestrator::getInstance()->postToUi(
            new CopyCameraParamMessage(KindMessageSupport::describe<CameraKind>(target)));
    }
}
