/*
 * Turns mouse positions into moves, turns and scalings of the selected node along one gizmo axis.
 * beginDrag stores the axis, the camera, the context and the start values. Each step then rebuilds
 * a DragFrame from the gizmo node's current pose, crosses the pixel's ray with a plane through the
 * gizmo's origin and writes the result to the selected node. Moving and turning put the gizmo back
 * on the node, because the next step measures from the gizmo's pose. The steps need beginDrag
 * first: without a drag camera no frame is made.
 */
#include <qvEditor/picking/InteractionManager.h>

#include <qvEditor/graph/GraphManager.h>

#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarMaths/Quaternion.h>

#include <algorithm>
#include <cmath>

namespace qvEditor
{
    namespace
    {
        using qvMaths::Vector;

        Vector direction(const Vector& v) { return Vector(v.x, v.y, v.z, 0.0f); }
        // w is set to 1 for points and 0 for directions, whatever the engine's vector carried
        // there.
        Vector point(const Vector& v) { return Vector(v.x, v.y, v.z, 1.0f); }
        float dot3(const Vector& a, const Vector& b) { return Vector::dotVec3(a, b); }
        Vector cross3(const Vector& a, const Vector& b) { return direction(Vector::crossVec3(a, b)); }

        // False for a vector without length, which has no direction.
        bool normalized(const Vector& v, Vector& out)
        {
            const float length = std::sqrt(dot3(v, v));
            // Written as a negated comparison so that a length that is not a number is refused
            // too.
            if (!(length > InteractionManager::PARALLEL_EPSILON))
                return false;
            out = direction(v) / length;
            return true;
        }

        float component(const Vector& v, int32_t axis) { return axis == 1 ? v.x : axis == 2 ? v.y : v.z; }
        void setComponent(Vector& v, int32_t axis, float value) { (axis == 1 ? v.x : axis == 2 ? v.y : v.z) = value; }
    }

    // One step's view of the drag: the gizmo's origin and axes, the camera's position and up, the ray.
    struct InteractionManager::DragFrame
    {
        Vector origin;
        Vector right;
        Vector up;
        Vector front;
        Vector cameraPosition;
        Vector cameraUp;
        Vector ray;

        Vector axis(int32_t handle) const { return handle == 1 ? right : handle == 2 ? up : front; }

        // Handle 2's plane faces the camera as well as it can.
        Vector planeReference(int32_t handle) const
        {
            if (handle == 2)
                return dot3(ray, right) > dot3(ray, front) ? front : right;
            return axis(handle);
        }

        // The plane holds the reference axis and the camera's up. If the two are parallel the
        // cross product is zero, so hit() finds no slope along it and refuses the ray.
        Vector translationNormal(int32_t handle) const { return cross3(planeReference(handle), cameraUp); }

        // The ray's crossing with the plane through the origin; false when it runs along the plane.
        bool hit(const Vector& normal, Vector& out) const
        {
            const float along = dot3(ray, normal);
            if (!(std::fabs(along) >= PARALLEL_EPSILON))
                return false;
            // Solves dot(normal, cameraPosition + ray * t - origin) = 0 for t. With normal (0, 0,
            // 1), the origin at z 0, the camera at z 10 and a ray of z -1, t is -10 / -1 = 10.
            const float t = dot3(normal, origin - cameraPosition) / along;
            if (!std::isfinite(t))
                return false;
            out = point(cameraPosition + ray * t);
            return true;
        }

        // How far along the handle's axis the ray crosses the handle's translation plane, which moving and
        // scaling follow; false (distance unchanged) when it runs along the plane.
        bool alongAxis(int32_t handle, float& distance) const
        {
            Vector h;
            if (!hit(translationNormal(handle), h))
                return false;
            distance = dot3(axis(handle), h - origin);
            return true;
        }
    };

    bool InteractionManager::frameFor(int x, int y, DragFrame& frame) const
    {
        if (gizmoNode == nullptr || dragCamera == nullptr)
            return false;
        frame.origin = point(gizmoNode->getPositionAbsolute());
        frame.right = direction(gizmoNode->getAbsoluteRight());
        frame.up = direction(gizmoNode->getAbsoluteUp());
        frame.front = direction(gizmoNode->getAbsoluteFront());
        frame.cameraPosition = point(dragCamera->getPositionAbsolute());
        frame.cameraUp = direction(dragCamera->getAbsoluteUp());
        frame.ray = direction(dragCamera->getDirectionAtPixelWorld(x, y, dragContext));
        return true;
    }

    qvGraphics::Node* InteractionManager::stepStart(int x, int y, DragFrame& frame) const
    {
        qvGraphics::Node* selected = GraphManager::getInstance()->selectedNode;
        // frameFor comes last, so the frame is filled only for a step that will run.
        if (selected == nullptr || activeAxis == 0 || !frameFor(x, y, frame))
            return nullptr;
        return selected;
    }

    void InteractionManager::placeGizmo(qvGraphics::Node* node)
    {
        if (gizmoNode == nullptr || node == nullptr)
            return;
        gizmoNode->setPositionAbsolute(node->getPositionAbsolute());
        if (absoluteReference != 0 && mode != SCALING)
            gizmoNode->setOrientationAbsolute(qvMaths::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
        else
            gizmoNode->setOrientationAbsolute(node->getOrientationAbsolute());
    }

    bool InteractionManager::beginDrag(int32_t handle, int x, int y, qvGraphics::Camera* camera,
                                       qvGraphics::RenderContext* context)
    {
        qvGraphics::Node* selected = GraphManager::getInstance()->selectedNode;
        if (selected == nullptr || gizmoNode == nullptr || camera == nullptr || handle < 1 || handle > 3)
            return false;
        activeAxis = handle;
        // Stored before frameFor, which casts its ray through these two members.
        dragCamera = camera;
        dragContext = context;
        DragFrame frame;
        // The result can be ignored: the gizmo node and the camera were both found non-null above.
        frameFor(x, y, frame);
        const Vector a = frame.axis(handle);
        if (mode == TRANSLATION)
        {
            float distance = 0.0f;
            // Keeps the offset from the gizmo's origin to the grabbed point, so the node does not
            // jump to the cursor on the first step.
            if (frame.alongAxis(handle, distance))
                dragStartVector = a * distance;
        }
        else if (mode == ROTATION)
        {
            Vector h;
            Vector start;
            // Turning uses the plane at right angles to the axis and keeps only the unit direction
            // from the origin to the hit. A hit on the origin itself gives no direction.
            if (frame.hit(a, h) && normalized(h - frame.origin, start))
                dragStartVector = start;
        }
        else
        {
            // Scaling keeps the distance and the scale of the start, as its steps compute from
            // them and not from the previous step.
            frame.alongAxis(handle, dragStartDistance);
            dragStartScale = selected->getScaleAbsolute();
        }
        return true;
    }

    void InteractionManager::translateStep(int x, int y)
    {
        DragFrame frame;
        qvGraphics::Node* selected = stepStart(x, y, frame);
        if (selected == nullptr)
            return;
        float distance = 0.0f;
        if (!frame.alongAxis(activeAxis, distance))
            return;
        // The start offset stays fixed while the origin follows the node. On handle 1 with a unit
        // axis, a grab at 2 and a ray now at 5 move the node by 3; the gizmo follows, the same
        // pixel then reads 2, and the next step moves nothing.
        selected->setPositionAbsolute(point(frame.origin + frame.axis(activeAxis) * distance - dragStartVector));
        placeGizmo(selected);
    }

    void InteractionManager::rotateStep(int x, int y)
    {
        DragFrame frame;
        qvGraphics::Node* selected = stepStart(x, y, frame);
        if (selected == nullptr)
            return;
        const Vector a = frame.axis(activeAxis);
        Vector h;
        Vector e;
        if (!frame.hit(a, h) || !normalized(h - frame.origin, e))
            return;
        const Vector s = dragStartVector;
        // The angle whose cosine is dot(s, e) clamped to [-1, 1], taken with the sine as well: acos alone
        // turns a cursor held still by rounding noise.
        float angle = std::atan2(std::sqrt(dot3(cross3(s, e), cross3(s, e))), std::clamp(dot3(s, e), -1.0f, 1.0f));
        // The angle above has no sign, so f and g choose one from the components of s and e. For
        // handle 1, s (0, 1, 0) and e (0, 0.8, 0.6) give f true and g false, and the angle stays
        // about +0.64 radians. With both y values negated, g is true as well and the angle is
        // negated.
        bool f = false;
        bool g = false;
        if (activeAxis == 1)
        {
            f = e.z > s.z;
            g = e.y < 0.0f;
        }
        else if (activeAxis == 2)
        {
            f = e.x > s.x;
            g = e.z < 0.0f;
        }
        else
        {
            f = s.x > e.x;
            g = e.y < 0.0f;
        }
        if (f == g)
            angle = -angle;
        selected->setOrientationAbsolute(qvMaths::Quaternion(a, angle) * selected->getOrientationAbsolute());
        placeGizmo(selected);
        // Each step turns by the movement since the previous one only.
        dragStartVector = e;
    }

    void InteractionManager::scaleStep(int x, int y)
    {
        DragFrame frame;
        qvGraphics::Node* selected = stepStart(x, y, frame);
        if (selected == nullptr)
            return;
        float distance = 0.0f;
        if (!frame.alongAxis(activeAxis, distance))
            return;
        // Read afresh so that the other two components keep their current values.
        Vector scale = selected->getScaleAbsolute();
        // A start scale of 1 grabbed at distance 2 becomes 1.5 when the ray reaches 2.5. At 0.5
        // the sum would be -0.5, and MIN_SCALE is written instead.
        setComponent(scale, activeAxis,
                     std::max(component(dragStartScale, activeAxis) + (distance - dragStartDistance), MIN_SCALE));
        selected->setScaleAbsolute(scale);
    }
}
