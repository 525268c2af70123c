#pragma once

#include <qvEditor/core/Message.h>
#include <qvEditor/panels/UiDataTracker.h>
#include <qvEditor/panels/UiListener.h>
#include <qvEditor/resourcePanels/KindMessages.h>
#include <qvEditor/resourcePanels/ResourceKindTable.h>

#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarMemory/String.h>

#include <memory>

namespace qvEditor
{
    // The UI thread's copy of one engine camera: its name and where it was when last described. Moving the
    // camera in the engine does not change it; only load and copy replies do.
    struct CameraUiData
    {
        qvMemory::String name;
        float x = 0.f;
        float y = 0.f;
        float z = 0.f;

        // Graphics thread.
        void fillFromEngine(qvGraphics::Camera* camera);
    };

    // Cameras reach files only with the whole project: the kind has no save message.
    struct CameraKind : ResourceKindConstants<RESOURCE_KIND_CAMERA>
    {
        using Description = CameraUiData;
        using Object = qvGraphics::Camera;
        using CreateMessage = CreateKindMessage<CameraKind>;
        using EraseMessage = EraseKindMessage<CameraKind>;
        using RenameMessage = RenameKindMessage<CameraKind>;
        using LoadMessage = LoadKindDeclMessage<CameraKind>;

        // Graphics thread.
        static qvGraphics::CameraManager* manager();
        static qvGraphics::ContentLoadResult<qvGraphics::Camera> loadDeclaration(const qvMemory::StringView& path);
    };

    using CameraUiDataTracker = UiDataTracker<CameraKind>;
    using CameraUiListener = UiListener<CameraKind>;
    using CreateCameraMessage = CameraKind::CreateMessage;
    using EraseCameraMessage = CameraKind::EraseMessage;
    using RenameCameraMessage = CameraKind::RenameMessage;
    using LoadCameraDeclMessage = CameraKind::LoadMessage;

    // Puts the named camera where the editor's first engine window camera is, facing as it does.
    class CopyCameraParamMessage : public Message
    {
    public:
        static constexpr const char* SOURCE_CAMERA = "EDITOR_CAM_WIN_0";

        explicit CopyCameraParamMessage(const qvMemory::StringView& name) : m_name(name) {}
        explicit CopyCameraParamMessage(std::unique_ptr<CameraUiData> data) : m_data(std::move(data)) {}

        // A name no longer tracked changes nothing.
        void executeForUi() override;
        // Without the target or the source camera nothing happens and nothing is posted back.
        void executeForEngine() override;

        const CameraUiData* getData() const { return m_data.get(); }

    private:
        std::unique_ptr<CameraUiData> m_data;
        qvMemory::String m_name;
    };
}
