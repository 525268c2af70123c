/*
 * Builds a box of eight corners, places them in world space and tests them against a frustum. The
 * local corners are the source: updateTransformation derives the transformed set from them, and
 * checkAgainst reads only that set. After an object moves, the transformation has to be updated
 * before the test.
 */
#include <QuenvarGraphics/scene/BoundingBox.h>

#include <QuenvarGraphics/scene/Frustum.h>

#include <algorithm>

namespace qvGraphics
{
    BoundingBox::BoundingBox(const qvMemory::BufferView<const qvMaths::Vector>& points)
    {
        setPoints(points);
    }

    BoundingBox::BoundingBox(const qvMaths::Vector& center, float halfSize)
    : BoundingBox(center, qvMaths::Vector(halfSize, halfSize, halfSize, 0.0f))
    {
    }

    BoundingBox::BoundingBox(const qvMaths::Vector& center, const qvMaths::Vector& halfExtents)
    {
        // The index bits give the signs: corner 5 is binary 101, so it takes +x, -y and +z.
        for (unsigned int i = 0; i < CORNER_COUNT; ++i)
        {
            const float sx = (i & 1) != 0 ? 1.0f : -1.0f;
            const float sy = (i & 2) != 0 ? 1.0f : -1.0f;
            const float sz = (i & 4) != 0 ? 1.0f : -1.0f;
            m_points[i] = qvMaths::Vector(center.x + sx * halfExtents.x, center.y + sy * halfExtents.y,
                                          center.z + sz * halfExtents.z, 1.0f);
            m_transformedPoints[i] = m_points[i];
        }
    }

    void BoundingBox::setPoints(const qvMemory::BufferView<const qvMaths::Vector>& points)
    {
        // With fewer than eight points the remaining corners keep their values. Centre and sides
        // are computed from corners 0 and 7, so those two must be opposite corners.
        const size_t count = std::min<size_t>(points.getSize(), CORNER_COUNT);
        std::copy(points.begin(), points.begin() + count, m_points);
        std::copy(m_points, m_points + CORNER_COUNT, m_transformedPoints);
    }

    void BoundingBox::setTransformedPoints(const qvMemory::BufferView<const qvMaths::Vector>& points)
    {
        const size_t count = std::min<size_t>(points.getSize(), CORNER_COUNT);
        std::copy(points.begin(), points.begin() + count, m_transformedPoints);
    }

    void BoundingBox::updateTransformation(const qvMaths::Matrix& transform)
    {
        // Starts from the local corners each time, so repeated calls do not accumulate transforms.
        for (unsigned int i = 0; i < CORNER_COUNT; ++i)
            m_transformedPoints[i] = transform * m_points[i];
    }

    bool BoundingBox::checkAgainst(const Frustum& frustum) const
    {
        for (unsigned int p = 0; p < Frustum::PLANE_COUNT; ++p)
        {
            const qvMaths::Vector& plane = frustum.getPlane(p);
            bool passed = false;
            for (const qvMaths::Vector& corner : m_transformedPoints)
            {
                // Written as >= so that a NaN counts as not passing.
                if (plane.x * corner.x + plane.y * corner.y + plane.z * corner.z + plane.w >= 0.0f)
                {
                    // One corner on the inner side is enough for this plane. The test is
                    // conservative: a box outside the frustum near an edge can still pass, when no
                    // single plane has all its corners outside.
                    passed = true;
                    break;
                }
            }
            if (!passed)
                return false;
        }
        return true;
    }
}
