#pragma once

#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/SingletonClass.h>

#include <cstdint>

namespace qvGraphics
{
    class Camera;
    class Node;
    class RenderContext;
}

namespace qvEditor
{
    // The transform gizmo's state and the geometry of a drag on one of its handles. Graphics thread only.
    class InteractionManager : public qvCommon::SingletonClass<InteractionManager>
    {
        friend class qvCommon::SingletonClass<InteractionManager>;

    public:
        static constexpr uint32_t TRANSLATION = 0;
        static constexpr uint32_t ROTATION = 1;
        static constexpr uint32_t SCALING = 2;
        // No scale component goes below it, so a node never folds through its origin.
        static constexpr float MIN_SCALE = 0.01f;
        // Below it a ray counts as parallel to its plane: its hit would be far off or not a number.
        static constexpr float PARALLEL_EPSILON = 1e-6f;

        // Moves the gizmo node onto the node: its absolute position, and its absolute orientation unless the
        // absolute reference keeps the world axes (not in scaling). Nothing while the gizmo node is unset.
        void placeGizmo(qvGraphics::Node* node);

        // Handle 1, 2 or 3 (X, Y, Z) picked at a pixel of the context's view. False, with nothing changed,
        // when no node is selected or the gizmo is not placed; a ray parallel to the drag plane keeps the
        // former start values.
        bool beginDrag(int32_t handle, int x, int y, qvGraphics::Camera* camera, qvGraphics::RenderContext* context);
        // Each mouse move while the handle is held; nothing without a selected node or an active axis, and
        // nothing for a ray parallel to its plane or a direction without length.
        void translateStep(int x, int y);
        void rotateStep(int x, int y);
        void scaleStep(int x, int y);

        uint32_t mode = TRANSLATION;
        // 1: the gizmo keeps the world's orientation (except in scaling); 0: the node's.
        uint32_t absoluteReference = 0;
        int32_t activeAxis = 1;
        float dragStartDistance = 0.0f;
        qvMaths::Vector dragStartVector;
        qvMaths::Vector dragStartScale;
        qvGraphics::Node* gizmoNode = nullptr;
        uint32_t elementId = 0;

        // What the drag began with; the steps cast their rays through them.
        qvGraphics::Camera* dragCamera = nullptr;
        qvGraphics::RenderContext* dragContext = nullptr;

    private:
        InteractionManager() = default;

        struct DragFrame;
        bool frameFor(int x, int y, DragFrame& frame) const;
        // The selected node when a step may run: a node selected, an axis held, the frame made.
        qvGraphics::Node* stepStart(int x, int y, DragFrame& frame) const;
    };
}
