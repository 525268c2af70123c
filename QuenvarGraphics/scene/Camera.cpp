/*
 * Keeps the view and projection matrices of a node, with the frustum and the screen directions
 * derived from them. Pose changes made through the camera's own setters rebuild the view matrix at
 * once, while changes reported to the node watch only mark it stale until a getter needs it. Lens
 * changes rebuild the projection at once. Both rebuilds mark the frustum dirty, and getFrustum
 * builds it when next asked. With OpenGL the projection carries a y flip and another depth range,
 * which the frustum and unprojection code take into account.
 */
#include <QuenvarGraphics/scene/Camera.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/core/MainSystem.h>
#include <QuenvarGraphics/core/Renderer.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>

#include <cmath>

namespace qvGraphics
{
    namespace
    {
        // Both pointers are used unchecked, so the main system and its renderer must exist before
        // a camera is default-constructed.
        RENDERING_API currentRenderingApi()
        {
            return MainSystem::getInstance()->getRenderer()->getRenderApi();
        }
    }

    void CameraNodeWatch::onNodeChanged()
    {
        // Only sets a flag, so several node changes in a row cost a single rebuild at the next
        // read.
        m_camera->m_viewMatrixStale = true;
    }

    Camera::Camera() : m_renderingApi(currentRenderingApi())
    {
        registerListener(&m_nodeWatch);
        updateViewMatrix();
        updateProjectionMatrix();
    }

    // The dirty and stale flags travel with the matrices and the frustum, so a copy taken before a
    // refresh still knows that it needs one. A new member has to be added both here and in
    // operator=.
    Camera::Camera(const Camera& other)
    : Node(other), m_cameraName(other.m_cameraName), m_viewMatrix(other.m_viewMatrix),
      m_projectionMatrix(other.m_projectionMatrix), m_near(other.m_near), m_far(other.m_far),
      m_aspectRatio(other.m_aspectRatio), m_fov(other.m_fov), m_orthographicHeight(other.m_orthographicHeight),
      m_frustum(other.m_frustum), m_renderingApi(other.m_renderingApi), m_projectionType(other.m_projectionType),
      m_frustumDirty(other.m_frustumDirty), m_autoUpdateOnContextSwitch(other.m_autoUpdateOnContextSwitch),
      m_cameraHidden(other.m_cameraHidden), m_viewMatrixStale(other.m_viewMatrixStale)
    {
        // Takes the source's watch off this node in case the Node copy brought it along; otherwise
        // moving the copy would mark the source camera stale instead. The watch itself is not
        // copied, and this camera registers its own.
        unregisterListener(const_cast<CameraNodeWatch*>(&other.m_nodeWatch));
        registerListener(&m_nodeWatch);
    }

    Camera& Camera::operator=(const Camera& other)
    {
        if (this == &other)
            return *this;
        Node::operator=(other);
        unregisterListener(const_cast<CameraNodeWatch*>(&other.m_nodeWatch));
        // Removing the own watch before adding it keeps it from being registered twice if the Node
        // assignment left it in place.
        unregisterListener(&m_nodeWatch);
        registerListener(&m_nodeWatch);
        m_cameraName = other.m_cameraName;
        m_viewMatrix = other.m_viewMatrix;
        m_projectionMatrix = other.m_projectionMatrix;
        m_near = other.m_near;
        m_far = other.m_far;
        m_aspectRatio = other.m_aspectRatio;
        m_fov = other.m_fov;
        m_orthographicHeight = other.m_orthographicHeight;
        m_frustum = other.m_frustum;
        m_renderingApi = other.m_renderingApi;
        m_projectionType = other.m_projectionType;
        m_frustumDirty = other.m_frustumDirty;
        m_autoUpdateOnContextSwitch = other.m_autoUpdateOnContextSwitch;
        m_cameraHidden = other.m_cameraHidden;
        m_viewMatrixStale = other.m_viewMatrixStale;
        return *this;
    }

    Camera::~Camera()
    {
        // The watch is a member and is destroyed before the Node base, so it has to leave the
        // listeners here, while it still exists.
        unregisterListener(&m_nodeWatch);
    }

    void Camera::setPositionRelative(const qvMaths::Vector& position)
    {
        // The node changes first because updateViewMatrix reads the absolute pose back from it.
        // The other pose setters keep the same order.
        Node::setPositionRelative(position);
        updateViewMatrix();
    }

    void Camera::setPositionAbsolute(const qvMaths::Vector& position)
    {
        Node::setPositionAbsolute(position);
        updateViewMatrix();
    }

    void Camera::translateRelative(const qvMaths::Vector& displacement)
    {
        Node::translateRelative(displacement);
        updateViewMatrix();
    }

    void Camera::translateAbsolute(const qvMaths::Vector& displacement)
    {
        Node::translateAbsolute(displacement);
        updateViewMatrix();
    }

    void Camera::setOrientationRelative(const qvMaths::Quaternion& orientation)
    {
        Node::setOrientationRelative(orientation);
        updateViewMatrix();
    }

    void Camera::setOrientationAbsolute(const qvMaths::Quaternion& orientation)
    {
        Node::setOrientationAbsolute(orientation);
        updateViewMatrix();
    }

    void Camera::rotateRelative(const qvMaths::Quaternion& rotation)
    {
        Node::rotateRelative(rotation);
        updateViewMatrix();
    }

    void Camera::rotateAbsolute(const qvMaths::Quaternion& rotation)
    {
        Node::rotateAbsolute(rotation);
        updateViewMatrix();
    }

    // Near and far must differ: with OpenGL, updateProjectionMatrix divides by far - near. When
    // both are changed, the matrix between the two calls is temporary, as the second call builds
    // it afresh.
    void Camera::setNear(float value)
    {
        m_near = value;
        updateProjectionMatrix();
    }

    void Camera::setFar(float value)
    {
        m_far = value;
        updateProjectionMatrix();
    }

    // The angle is in radians and spans the full vertical view, since _planePoints takes the
    // tangent of its half for the height.
    void Camera::setFov(float value)
    {
        m_fov = value;
        updateProjectionMatrix();
    }

    // Width over height. It also scales the width of an orthographic view, and the next
    // prepareForContext with a usable size overwrites it.
    void Camera::setAspectRatio(float value)
    {
        m_aspectRatio = value;
        updateProjectionMatrix();
    }

    void Camera::setOrthographicHeight(float value)
    {
        m_orthographicHeight = value;
        updateProjectionMatrix();
    }

    void Camera::setProjectionType(PROJECTION_TYPE type)
    {
        if (type == m_projectionType)
            return;
        m_projectionType = type;
        updateProjectionMatrix();
    }

    // Called first by the getters that depend on the view matrix. Code that reads m_viewMatrix
    // directly would miss a pending node change.
    void Camera::_viewMatrixFollowsNode()
    {
        if (m_viewMatrixStale)
            updateViewMatrix();
    }

    // The reference points at the member, so its contents change with later updates; copy it to
    // keep one moment's matrix.
    const qvMaths::Matrix& Camera::getViewMatrix()
    {
        _viewMatrixFollowsNode();
        return m_viewMatrix;
    }

    qvMaths::Matrix Camera::getViewProjMatrix()
    {
        _viewMatrixFollowsNode();
        // Vectors stand on the right of matrices here, so the view is applied first and the
        // projection second.
        return m_projectionMatrix * m_viewMatrix;
    }

    const Frustum& Camera::getFrustum()
    {
        // Must precede the dirty test, because refreshing a stale view matrix is what sets
        // m_frustumDirty after a node change.
        _viewMatrixFollowsNode();
        if (m_frustumDirty)
        {
            qvMaths::Matrix projection = m_projectionMatrix;
            // The frustum is extracted for depth from 0 to 1; the y flip does not change the planes kept.
            if (_isOpenGl())
            {
                // Reverses the two depth changes made in updateProjectionMatrix, on a local copy
                // so that the matrix used for rendering keeps its OpenGL form. Any change to the
                // adjustment there has to be mirrored here.
                projection.m[2][3] *= 0.5f;
                projection.m[2][2] -= m_near / (m_far - m_near);
            }
            m_frustum.buildFrustum(m_viewMatrix, projection);
            m_frustumDirty = false;
        }
        return m_frustum;
    }

    void Camera::prepareForContext(RenderContext* context)
    {
        const int width = context->getWidth();
        const int height = context->getHeight();
        // A minimised window reports a zero size: keep the last usable projection.
        if (width <= 0 || height <= 0)
            return;
        // 1920 x 1080 gives about 1.78. The division is done in float, as integers would cut it to
        // 1.
        m_aspectRatio = static_cast<float>(width) / static_cast<float>(height);
        updateProjectionMatrix();
    }

    void Camera::updateViewMatrix()
    {
        const qvMaths::Vector position = getPositionAbsolute();
        const qvMaths::Quaternion orientation = getOrientationAbsolute();
        // Local +z is the viewing direction and local +y is up; _planePoints relies on the same
        // axes.
        const qvMaths::Vector front = qvMaths::Vector(0.0f, 0.0f, 1.0f) * orientation;
        const qvMaths::Vector up = qvMaths::Vector(0.0f, 1.0f, 0.0f) * orientation;
        m_viewMatrix.setToViewMatrixDirection(position, front, up);
        // Cleared only after the pose has been read. This also settles the mark left if the node
        // notified the watch during a camera setter.
        m_viewMatrixStale = false;
        m_frustumDirty = true;
    }

    void Camera::updateProjectionMatrix()
    {
        if (m_projectionType == PERSPECTIVE)
            m_projectionMatrix.setToPerspectiveMatrix(m_fov, m_aspectRatio, m_near, m_far);
        else if (m_projectionType == ORTHOGRAPHIC)
            m_projectionMatrix.setToOrthographicMatrix(m_orthographicHeight * m_aspectRatio, m_orthographicHeight,
                                                       m_near, m_far);
        // Both projection types set the matrix afresh above, so these changes do not pile up over
        // repeated calls. For near 1 and far 3, a perspective with depth 0 to 1 has 1.5 and -1.5
        // in m[2][2] and m[2][3]; they become 2 and -3, and depth (2z - 3) / z runs from -1 at z =
        // 1 to 1 at z = 3.
        if (_isOpenGl())
        {
            m_projectionMatrix.m[1][1] = -m_projectionMatrix.m[1][1];
            m_projectionMatrix.m[2][2] += m_near / (m_far - m_near);
            m_projectionMatrix.m[2][3] *= 2.0f;
        }
        m_frustumDirty = true;
    }

    namespace
    {
        // The part of wanted perpendicular to the direction, unit length: direction × (wanted × direction).
        // Zero when wanted is zero or along the direction (up to rounding, which would leave a random up).
        qvMaths::Vector upPerpendicularTo(const qvMaths::Vector& direction, const qvMaths::Vector& wanted)
        {
            // For direction (0, 0, 1) and wanted (0, 1, 1), side is (1, 0, 0) and the result is
            // (0, 1, 0): the part along the direction is gone.
            const qvMaths::Vector side = wanted.getCrossVec3(direction);
            // With a unit direction the ratio of the two squared lengths is the squared sine of
            // the angle between the vectors, so the limit is about a millionth of a radian
            // whatever the length of wanted. The <= also catches a zero wanted, where both sides
            // are 0.
            if (side.getLengthSquaredVec3() <= 1e-12f * wanted.getLengthSquaredVec3())
                return qvMaths::Vector(0.0f, 0.0f, 0.0f, 0.0f);
            return direction.getCrossVec3(side).getNormalizedVec3();
        }
    }

    void Camera::lookAt(const qvMaths::Vector& target, const qvMaths::Vector& up)
    {
        // The target must differ from the position, or there is no direction to look along. The
        // position is not changed.
        const qvMaths::Vector position = getPositionAbsolute();
        qvMaths::Vector direction = target - position;
        direction.normalizeVec3();
        // The orientation is taken from the columns right, up and direction, so they must be orthonormal: an up
        // that leans towards the direction (world up for a camera tilted up or down) would otherwise turn the
        // camera only part of the way.
        // A zero up, or one along the direction, says nothing of the roll: world +y is taken instead, and -x
        // when the camera looks along y.
        qvMaths::Vector u = upPerpendicularTo(direction, up);
        // An exact comparison works because upPerpendicularTo returns literal zeros when it finds
        // no usable up.
        if (u.getLengthSquaredVec3() == 0.0f)
            u = upPerpendicularTo(direction, qvMaths::Vector(0.0f, 1.0f, 0.0f, 1.0f));
        if (u.getLengthSquaredVec3() == 0.0f)
            u = upPerpendicularTo(direction, qvMaths::Vector(-1.0f, 0.0f, 0.0f, 1.0f));
        qvMaths::Matrix m;
        m.setToViewMatrixDirection(position, direction, u);
        // The view matrix rotates world into camera space, and the orientation is the reverse. For
        // orthonormal axes the transpose is that inverse, which moves right, up and direction from
        // rows into columns.
        m.transpose();
        // The camera's own setter is used so that the view matrix is rebuilt along with the
        // orientation.
        setOrientationAbsolute(qvMaths::Quaternion(m));
    }

    void Camera::_planePoints(float distance, qvMaths::Vector& topLeft, qvMaths::Vector& topRight,
                              qvMaths::Vector& bottomRight, qvMaths::Vector& bottomLeft)
    {
        const qvMaths::Vector position = getPositionAbsolute();
        const qvMaths::Quaternion orientation = getOrientationAbsolute();
        const qvMaths::Vector front = qvMaths::Vector(0.0f, 0.0f, 1.0f) * orientation;
        const qvMaths::Vector up = qvMaths::Vector(0.0f, 1.0f, 0.0f) * orientation;
        const qvMaths::Vector right = qvMaths::Vector(1.0f, 0.0f, 0.0f) * orientation;
        const qvMaths::Vector center = position + front * distance;
        // h and w are half sizes of the slice at this distance. A field of view of 90 degrees at
        // distance 10 with aspect ratio 2 gives h = 10 and w = 20.
        const float h = std::tan(m_fov * 0.5f) * distance;
        const float w = h * m_aspectRatio;
        topLeft = center + up * h - right * w;
        topRight = center + up * h + right * w;
        bottomRight = center - up * h + right * w;
        bottomLeft = center - up * h - right * w;
    }

    void Camera::getNearPlanePoints(qvMaths::Vector& topLeft, qvMaths::Vector& topRight,
                                    qvMaths::Vector& bottomRight, qvMaths::Vector& bottomLeft)
    {
        _planePoints(m_near, topLeft, topRight, bottomRight, bottomLeft);
    }

    void Camera::getFarPlanePoints(qvMaths::Vector& topLeft, qvMaths::Vector& topRight,
                                   qvMaths::Vector& bottomRight, qvMaths::Vector& bottomLeft)
    {
        _planePoints(m_far, topLeft, topRight, bottomRight, bottomLeft);
    }

    // The results run from near corner to far corner in the order top left, top right, bottom
    // right, bottom left. They are not normalised: a near corner plus t times its vector reaches
    // the far plane at t = 1.
    void Camera::getFrustumCornersDirectionsWorld(qvMaths::Vector& a, qvMaths::Vector& b, qvMaths::Vector& c,
                                                  qvMaths::Vector& d)
    {
        qvMaths::Vector nearCorners[4];
        qvMaths::Vector farCorners[4];
        getNearPlanePoints(nearCorners[0], nearCorners[1], nearCorners[2], nearCorners[3]);
        getFarPlanePoints(farCorners[0], farCorners[1], farCorners[2], farCorners[3]);
        a = farCorners[0] - nearCorners[0];
        b = farCorners[1] - nearCorners[1];
        c = farCorners[2] - nearCorners[2];
        d = farCorners[3] - nearCorners[3];
    }

    namespace
    {
        // Dividing by w undoes the perspective, and dividing by z then scales the point to depth
        // 1: (2, 1, 4) becomes (0.5, 0.25, 1). Multiplying such a vector by a view depth gives the
        // position at that depth. Under a perspective projection the clip depth passed in does not
        // matter, since points on one ray through the eye scale to the same result.
        qvMaths::Vector unprojectToUnitDepth(const qvMaths::Matrix& inverseProjection, const qvMaths::Vector& clip)
        {
            qvMaths::Vector p = inverseProjection * clip;
            p /= p.w;
            return p / p.z;
        }
    }

    void Camera::getFrustumCornersDirectionsView(qvMaths::Vector& a, qvMaths::Vector& b, qvMaths::Vector& c,
                                                 qvMaths::Vector& d)
    {
        static const qvMaths::Vector clipCorners[4] = {qvMaths::Vector(-1, 1, 0, 1), qvMaths::Vector(1, 1, 0, 1),
                                                       qvMaths::Vector(1, -1, 0, 1), qvMaths::Vector(-1, -1, 0, 1)};
        // updateProjectionMatrix negates y for OpenGL, so the top of the view lies at clip y -1.
        // Swapping the signs keeps a to d in the same corner order as the world version.
        static const qvMaths::Vector flippedCorners[4] = {
            qvMaths::Vector(-1, -1, 0, 1), qvMaths::Vector(1, -1, 0, 1), qvMaths::Vector(1, 1, 0, 1),
            qvMaths::Vector(-1, 1, 0, 1)};
        const qvMaths::Vector* corners = _isOpenGl() ? flippedCorners : clipCorners;
        const qvMaths::Matrix inverse = m_projectionMatrix.getInverseMat4();
        a = unprojectToUnitDepth(inverse, corners[0]);
        b = unprojectToUnitDepth(inverse, corners[1]);
        c = unprojectToUnitDepth(inverse, corners[2]);
        d = unprojectToUnitDepth(inverse, corners[3]);
    }

    // Changes both values in place, from 0..1 with v growing downwards to clip space -1..1. For u
    // = v = 0.25 the result is (-0.5, 0.5), or (-0.5, -0.5) with OpenGL, where v is mirrored first
    // to match the flipped projection.
    void Camera::_toClip(float& u, float& v) const
    {
        if (_isOpenGl())
            v = 1.0f - v;
        u = (u - 0.5f) * 2.0f;
        v = (0.5f - v) * 2.0f;
    }

    qvMaths::Vector Camera::getDirectionAtScreenCoordWorld(float u, float v)
    {
        _toClip(u, v);
        const qvMaths::Matrix inverseProjection = m_projectionMatrix.getInverseMat4();
        // Goes through getViewMatrix so that a pending node change is included.
        const qvMaths::Matrix inverseView = getViewMatrix().getInverseMat4();
        auto toWorld = [&](const qvMaths::Vector& clip) {
            qvMaths::Vector p = inverseProjection * clip;
            p /= p.w;
            p = inverseView * p;
            return p / p.w;
        };
        // Subtracting two points on the same screen position gives the direction without assuming
        // that the ray starts at the camera, so parallel rays work too. Clip depth 1 is the
        // farther point, which makes the result point away from the viewer.
        qvMaths::Vector direction = toWorld(qvMaths::Vector(u, v, 1.0f, 1.0f)) - toWorld(qvMaths::Vector(u, v, 0.0f, 1.0f));
        direction.normalizeVec3();
        // With w = 0 a matrix applied later rotates the direction but does not translate it.
        direction.w = 0.0f;
        return direction;
    }

    qvMaths::Vector Camera::getDirectionAtScreenCoordView(float u, float v)
    {
        _toClip(u, v);
        // Unlike the world version, the result has z = 1 rather than unit length.
        return unprojectToUnitDepth(m_projectionMatrix.getInverseMat4(), qvMaths::Vector(u, v, 1.0f, 1.0f));
    }

    // A null context means the active one; if there is none either, the outputs stay untouched and
    // the pixel methods return a default vector. Pixel 960 of 1920 gives 0.5, and pixel 0 gives 0,
    // its edge rather than its centre.
    bool Camera::_screenCoords(float x, float y, RenderContext* context, float& outU, float& outV) const
    {
        if (context == nullptr)
            context = RenderContextManager::getInstance()->getActiveRenderContext();
        if (context == nullptr)
            return false;
        outU = x / static_cast<float>(context->getWidth());
        outV = y / static_cast<float>(context->getHeight());
        return true;
    }

    qvMaths::Vector Camera::getDirectionAtPixelWorld(int x, int y, RenderContext* context)
    {
        float u = 0.0f, v = 0.0f;
        if (!_screenCoords(static_cast<float>(x), static_cast<float>(y), context, u, v))
            return qvMaths::Vector();
        return getDirectionAtScreenCoordWorld(u, v);
    }

    qvMaths::Vector Camera::getDirectionAtPixelView(int x, int y, RenderContext* context)
    {
        float u = 0.0f, v = 0.0f;
        if (!_screenCoords(static_cast<float>(x), static_cast<float>(y), context, u, v))
            return qvMaths::Vector();
        return getDirectionAtScreenCoordView(u, v);
    }

    void Camera::exportClassToTree(qvExport::Node* tree)
    {
        Node::exportClassToTree(tree);
        // The four numeric keys are the ones importClassFromTree looks up, so a key has to be
        // renamed in both places.
        tree->addMember("near")->setAsFloat(m_near);
        tree->addMember("far")->setAsFloat(m_far);
        tree->addMember("aspectRatio")->setAsFloat(m_aspectRatio);
        tree->addMember("fov")->setAsFloat(m_fov);
        tree->addMember("name")->setAsString(m_cameraName);
    }

    void Camera::importClassFromTree(qvExport::Node* tree)
    {
        Node::importClassFromTree(tree);
        struct Member
        {
            const char* key;
            float Camera::*field;
        };
        static const Member members[] = {{"near", &Camera::m_near},
                                         {"far", &Camera::m_far},
                                         {"aspectRatio", &Camera::m_aspectRatio},
                                         {"fov", &Camera::m_fov}};
        // A member that is absent, or neither float nor double, is skipped and keeps its current
        // value. The projection is rebuilt after each value read, so the last rebuild has them
        // all.
        for (const Member& member : members)
        {
            const qvExport::Node* value = tree->getMemberValue(member.key);
            if (value == nullptr || (value->getNodeValueType() != qvExport::NODE_VALUE_TYPE_FLOAT &&
                                     value->getNodeValueType() != qvExport::NODE_VALUE_TYPE_DOUBLE))
                continue;
            this->*member.field = value->getValueAsFloat();
            updateProjectionMatrix();
        }
        // The Node import above may have changed the pose, so the view matrix is rebuilt even when
        // no lens value was found.
        updateViewMatrix();
    }
}
