#pragma once

#include <QuenvarGraphics/scene/Frustum.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeChangeListener.h>
#include <QuenvarGraphics/resources/Enums.h>

namespace qvGraphics
{
    class Camera;
    class RenderContext;

    // Marks its camera's view matrix stale whenever the camera's world placement changes by any road
    // (an ancestor moving, re-parenting, matrix setters).
    class QV_GRAPHICS_API CameraNodeWatch : public NodeChangeListener
    {
    public:
        explicit CameraNodeWatch(Camera* camera) : m_camera(camera) {}
        void onNodeChanged() override;

    private:
        Camera* m_camera;
    };

    enum PROJECTION_TYPE
    {
        PERSPECTIVE = 0,
        ORTHOGRAPHIC = 1
    };

    // A node that looks along its +z axis (+y up, +x right) through a perspective or orthographic
    // projection mapping depth from 0 at the near distance to 1 at the far one; the OpenGL back-end maps
    // it from -1 to 1 with y flipped.
    class QV_GRAPHICS_API Camera : public Node
    {
    public:
        // Reads the running renderer's API, so a camera is made only while a renderer exists.
        Camera();
        // Memberwise, except that each camera keeps watching its own node.
        Camera(const Camera& other);
        Camera& operator=(const Camera& other);
        ~Camera() override;

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        void setPositionRelative(const qvMaths::Vector& position) override;
        void setPositionAbsolute(const qvMaths::Vector& position) override;
        void translateRelative(const qvMaths::Vector& displacement) override;
        void translateAbsolute(const qvMaths::Vector& displacement) override;
        void setOrientationRelative(const qvMaths::Quaternion& orientation) override;
        void setOrientationAbsolute(const qvMaths::Quaternion& orientation) override;
        void rotateRelative(const qvMaths::Quaternion& rotation) override;
        void rotateAbsolute(const qvMaths::Quaternion& rotation) override;
        // A camera is never scaled.
        void setScaleRelative(const qvMaths::Vector&) override {}
        void setScaleAbsolute(const qvMaths::Vector&) override {}
        void applyScale(const qvMaths::Vector&) override {}

        qvMemory::StringView getName() const { return m_cameraName; }
        void setName(const qvMemory::StringView& name) { m_cameraName = name; }

        float getNear() const { return m_near; }
        void setNear(float value);
        float getFar() const { return m_far; }
        void setFar(float value);
        float getFov() const { return m_fov; }
        void setFov(float value);
        float getAspectRatio() const { return m_aspectRatio; }
        void setAspectRatio(float value);
        float getOrthographicHeight() const { return m_orthographicHeight; }
        void setOrthographicHeight(float value);
        PROJECTION_TYPE getProjectionType() const { return m_projectionType; }
        void setProjectionType(PROJECTION_TYPE type);

        bool getAutoUpdateOnContextSwitch() const { return m_autoUpdateOnContextSwitch; }
        void setAutoUpdateOnContextSwitch(bool value) { m_autoUpdateOnContextSwitch = value; }
        bool getHidden() const { return m_cameraHidden; }
        void setHidden(bool value) { m_cameraHidden = value; }

        // The view matrix is brought up to date first when the node or an ancestor moved since it was made.
        const qvMaths::Matrix& getViewMatrix();
        const qvMaths::Matrix& getProjectionMatrix() const { return m_projectionMatrix; }
        // Projection × view: the order in which column vectors go through them.
        qvMaths::Matrix getViewProjMatrix();
        const Frustum& getFrustum();

        // Takes the context's aspect ratio; a context of zero width or height is left alone.
        void prepareForContext(RenderContext* context);
        void updateViewMatrix();
        void updateProjectionMatrix();
        // Turns the camera towards the target without moving it, keeping only the part of up perpendicular to
        // the direction; a zero up vector, or one along the direction, picks one.
        void lookAt(const qvMaths::Vector& target, const qvMaths::Vector& up);

        void getNearPlanePoints(qvMaths::Vector& topLeft, qvMaths::Vector& topRight, qvMaths::Vector& bottomRight,
                                qvMaths::Vector& bottomLeft);
        void getFarPlanePoints(qvMaths::Vector& topLeft, qvMaths::Vector& topRight, qvMaths::Vector& bottomRight,
                               qvMaths::Vector& bottomLeft);
        void getFrustumCornersDirectionsWorld(qvMaths::Vector& a, qvMaths::Vector& b, qvMaths::Vector& c,
                                              qvMaths::Vector& d);
        void getFrustumCornersDirectionsView(qvMaths::Vector& a, qvMaths::Vector& b, qvMaths::Vector& c,
                                             qvMaths::Vector& d);

        // u and v run from 0 at the left and top edges to 1 at the right and bottom edges.
        qvMaths::Vector getDirectionAtScreenCoordWorld(float u, float v);
        qvMaths::Vector getDirectionAtScreenCoordView(float u, float v);
        // A null context stands for the active one.
        qvMaths::Vector getDirectionAtPixelWorld(int x, int y, RenderContext* context);
        qvMaths::Vector getDirectionAtPixelView(int x, int y, RenderContext* context);

    private:
        bool _isOpenGl() const { return m_renderingApi == GLES; }
        void _planePoints(float distance, qvMaths::Vector& topLeft, qvMaths::Vector& topRight,
                          qvMaths::Vector& bottomRight, qvMaths::Vector& bottomLeft);
        bool _screenCoords(float u, float v, RenderContext* context, float& outU, float& outV) const;
        void _toClip(float& u, float& v) const;
        void _viewMatrixFollowsNode();

        qvMemory::String m_cameraName = "QV_CAM_DEFAULT_NAME";
        qvMaths::Matrix m_viewMatrix;
        qvMaths::Matrix m_projectionMatrix;
        float m_near = 0.1f;
        float m_far = 100.0f;
        float m_aspectRatio = 1.0f;
        float m_fov = 0.7853982f;
        float m_orthographicHeight = 1.0f;
        Frustum m_frustum;
        RENDERING_API m_renderingApi;
        PROJECTION_TYPE m_projectionType = PERSPECTIVE;
        bool m_frustumDirty = true;
        bool m_autoUpdateOnContextSwitch = true;
        bool m_cameraHidden = false;
        // The node was moved (or an ancestor was, or it was re-parented) after the view matrix was made.
        bool m_viewMatrixStale = false;
        CameraNodeWatch m_nodeWatch{this};
        friend class CameraNodeWatch;
    };
}
