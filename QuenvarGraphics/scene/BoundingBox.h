#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>
#include <QuenvarMemory/BufferView.h>

namespace qvGraphics
{
    class Frustum;

    // Eight corners as supplied and as last placed in world space. Corners built by the constructors are
    // numbered by bits: bit 0 picks the x side, bit 1 the y side, bit 2 the z side (clear: minus, set: plus),
    // so corner 0 is the minimum and corner 7 the maximum.
    class QV_GRAPHICS_API BoundingBox
    {
    public:
        static constexpr unsigned int CORNER_COUNT = 8;

        BoundingBox() = default;
        explicit BoundingBox(const qvMemory::BufferView<const qvMaths::Vector>& points);
        BoundingBox(const qvMaths::Vector& center, float halfSize);
        BoundingBox(const qvMaths::Vector& center, const qvMaths::Vector& halfExtents);
        BoundingBox(const BoundingBox&) = default;
        BoundingBox& operator=(const BoundingBox&) = default;

        qvMemory::BufferView<const qvMaths::Vector> getPoints() const { return {m_points, CORNER_COUNT}; }
        qvMemory::BufferView<const qvMaths::Vector> getTransformedPoints() const
        {
            return {m_transformedPoints, CORNER_COUNT};
        }

        qvMaths::Vector getCenter() const { return (m_points[0] + m_points[7]) * 0.5f; }
        qvMaths::Vector getTransformedCenter() const
        {
            return (m_transformedPoints[0] + m_transformedPoints[7]) * 0.5f;
        }
        // Size along x, y and z in local space.
        qvMaths::Vector getAxisAlignedSides() const { return m_points[7] - m_points[0]; }

        // Replaces the first corners (at most eight) and resets every transformed corner to its corner.
        void setPoints(const qvMemory::BufferView<const qvMaths::Vector>& points);
        void setTransformedPoints(const qvMemory::BufferView<const qvMaths::Vector>& points);
        void updateTransformation(const qvMaths::Matrix& transform);

        // False only when every transformed corner lies strictly outside one and the same plane.
        bool checkAgainst(const Frustum& frustum) const;

    private:
        qvMaths::Vector m_points[CORNER_COUNT];
        qvMaths::Vector m_transformedPoints[CORNER_COUNT];
    };
}
