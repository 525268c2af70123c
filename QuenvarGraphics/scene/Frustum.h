#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMaths/Matrix.h>
#include <QuenvarMaths/Vector.h>

namespace qvGraphics
{
    // The six planes of a view volume, in the order left, right, bottom, top, near, far. A plane (a, b, c, d)
    // keeps the points with a·x + b·y + c·z + d >= 0 on its inner side.
    class QV_GRAPHICS_API Frustum
    {
    public:
        static constexpr unsigned int PLANE_COUNT = 6;

        Frustum() = default;
        Frustum(const Frustum&) = default;
        Frustum& operator=(const Frustum&) = default;

        // The index is not checked: callers keep it below PLANE_COUNT.
        const qvMaths::Vector& getPlane(unsigned int index) const { return m_planes[index]; }
        void setPlane(const qvMaths::Vector& plane, unsigned int index) { m_planes[index] = plane; }

        // Extracts the planes of projection × view, each normalised on its (a, b, c) part.
        void buildFrustum(const qvMaths::Matrix& view, const qvMaths::Matrix& projection);

    private:
        qvMaths::Vector m_planes[PLANE_COUNT];
    };
}
