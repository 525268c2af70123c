/*
 * Adding a clip row to the w row, or subtracting it, yields planes: a point with clip x >= -w lies
 * inside row 3 plus row 0.
 */
#include <QuenvarGraphics/scene/Frustum.h>

namespace qvGraphics
{
    void Frustum::buildFrustum(const qvMaths::Matrix& view, const qvMaths::Matrix& projection)
    {
        const qvMaths::Matrix m = projection * view;
        const qvMaths::Vector r0 = m.getRow0();
        const qvMaths::Vector r1 = m.getRow1();
        const qvMaths::Vector r2 = m.getRow2();
        const qvMaths::Vector r3 = m.getRow3();
        m_planes[0] = r3 + r0;
        m_planes[1] = r3 - r0;
        m_planes[2] = r3 + r1;
        m_planes[3] = r3 - r1;
        m_planes[4] = r3 + r2;
        m_planes[5] = r3 - r2;
        // Dividing d too makes the plane product a signed distance.
        for (qvMaths::Vector& plane : m_planes)
            plane /= plane.getLengthVec3();
    }
}
