#include <QuenvarCalverin/shaderSources/ShaderPiece.h>

namespace qvCalverin::shaderSources
{
    namespace
    {
        // A ray from o along the unit direction d against the sphere of the radius around the origin: the
        // distance to the exit point from inside, to the nearest entry point from outside, -1 on a miss.
        constexpr char TEXT[] = R"(

float qvGetSphereIntersection(qvFloat3 o, qvFloat3 d, float radius)
{
    float b = dot(o, d);
    float c = dot(o, o) - radius * radius;
    if (c > 0.0 && b > 0.0)
        return -1.0;
    float disc = b * b - c;
    if (disc < 0.0)
        return -1.0;
    if (disc > b * b)
        return -b + sqrt(disc);
    return -b - sqrt(disc);
}
	)";
    }

    extern const ShaderPiece SPHERE_INTERSECTION = makePiece(TEXT);
}
