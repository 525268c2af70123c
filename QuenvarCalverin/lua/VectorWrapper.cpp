/*
 * Exposes Vector to scripts, with creation, arithmetic, lengths, distances, normalizing and
 * products in forms for two, three and four components. vectorBindings builds one list out of
 * member functions, static functions and operators, none of which captures an environment.
 * updateEnvironment attaches that list and the component attributes to the environment's vector
 * type, then registers the buffer cast and buffer view that have vectors as their elements.
 */
#include <QuenvarCalverin/lua/BufferCastWrapper.h>
#include <QuenvarCalverin/lua/BufferViewWrapper.h>
#include <QuenvarCalverin/lua/MathsScriptTypes.h>
#include <QuenvarCalverin/lua/VectorWrapper.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMathsWrap
        {
            namespace
            {
                using qvMaths::Vector;

                // A constructor's address cannot be taken, so plain functions stand in for it.
                // Separate names give each number of floats its own fixed signature, with no
                // overload to choose at run time.
                Vector newVec2(float x, float y) { return Vector(x, y); }
                Vector newVec3(float x, float y, float z) { return Vector(x, y, z); }
                Vector newVec4(float x, float y, float z, float w) { return Vector(x, y, z, w); }
                // Wraps the operator in a function with one exact signature, which operatorBinding
                // can take by address.
                Vector vectorProduct(const Vector& a, const Vector& b) { return a * b; }
                qvMemory::String vectorText(const Vector& v) { return components::text("Vec", v); }

                Bindings vectorBindings()
                {
                    // Each alias below spells out one signature, and the cast on the first entry
                    // of a family states it for that list. Pair is an ordinary function pointer,
                    // not a member pointer, because the functions it is used for are static.
                    Bindings bindings;
                    using Length = float (Vector::*)() const;
                    using ToOther = float (Vector::*)(const Vector&) const;
                    using InPlace = Vector& (Vector::*)();
                    using Copy = Vector (Vector::*)() const;
                    using Pair = float (*)(const Vector&, const Vector&);
                    // Entries are matched with VEC_SUFFIXES by position, so their order is part of
                    // the binding. Two swapped entries would still compile, as they have the same
                    // type, but a script name would then reach the function for another size.
                    addFamily(bindings, "getLength", VEC_SUFFIXES,
                              {Length(&Vector::getLengthVec2), &Vector::getLengthVec3, &Vector::getLengthVec4});
                    addFamily(bindings, "getLengthSquared", VEC_SUFFIXES,
                              {Length(&Vector::getLengthSquaredVec2), &Vector::getLengthSquaredVec3,
                               &Vector::getLengthSquaredVec4});
                    // Called on one vector with the other as argument. The static "distance"
                    // family further down takes both vectors as arguments instead.
                    addFamily(bindings, "getDistance", VEC_SUFFIXES,
                              {ToOther(&Vector::getDistanceVec2), &Vector::getDistanceVec3, &Vector::getDistanceVec4});
                    addFamily(bindings, "getDistanceSquared", VEC_SUFFIXES,
                              {ToOther(&Vector::getDistanceSquaredVec2), &Vector::getDistanceSquaredVec3,
                               &Vector::getDistanceSquaredVec4});
                    // These members are not const and return a reference, so they work on the
                    // receiver; the getNormalized family is const and returns a new vector,
                    // leaving the receiver as it was.
                    addFamily(bindings, "normalize", VEC_SUFFIXES,
                              {InPlace(&Vector::normalizeVec2), &Vector::normalizeVec3, &Vector::normalizeVec4});
                    addFamily(bindings, "getNormalized", VEC_SUFFIXES,
                              {Copy(&Vector::getNormalizedVec2), &Vector::getNormalizedVec3, &Vector::getNormalizedVec4});
                    addFamily(bindings, "dotProduct", VEC_SUFFIXES,
                              {ToOther(&Vector::dotProductVec2), &Vector::dotProductVec3, &Vector::dotProductVec4});
                    // The cross product is bound for three components only, so these are single
                    // entries and not a family.
                    bindings.push_back(method("setAsCrossVec3", &Vector::setAsCrossVec3));
                    bindings.push_back(method("getCrossVec3", &Vector::getCrossVec3));
                    bindings.push_back(operatorBinding(qvScripts::TO_STRING, &vectorText));
                    bindings.push_back(staticFunction("newVec2", &newVec2));
                    bindings.push_back(staticFunction("newVec3", &newVec3));
                    bindings.push_back(staticFunction("newVec4", &newVec4));
                    // Sum, difference, quotient and equality come from the shared component
                    // templates, instantiated for Vector; only the product uses a function of this
                    // file. The operators are bound by kind and not by a script name.
                    bindings.push_back(operatorBinding(qvScripts::ADD, &components::sum<Vector>));
                    bindings.push_back(operatorBinding(qvScripts::SUBTRACT, &components::difference<Vector>));
                    bindings.push_back(operatorBinding(qvScripts::MULTIPLY, &vectorProduct));
                    bindings.push_back(operatorBinding(qvScripts::DIVIDE, &components::quotient<Vector>));
                    bindings.push_back(operatorBinding(qvScripts::EQUAL, &components::equal<Vector>));
                    addFamily(bindings, "distance", VEC_SUFFIXES,
                              {Pair(&Vector::distanceVec2), &Vector::distanceVec3, &Vector::distanceVec4});
                    addFamily(bindings, "distanceSquared", VEC_SUFFIXES,
                              {Pair(&Vector::distanceSquaredVec2), &Vector::distanceSquaredVec3,
                               &Vector::distanceSquaredVec4});
                    // The static counterpart of the "dotProduct" members, under a different name
                    // so that both can be registered on the one type.
                    addFamily(bindings, "dot", VEC_SUFFIXES, {Pair(&Vector::dotVec2), &Vector::dotVec3, &Vector::dotVec4});
                    bindings.push_back(staticFunction("crossVec3", &Vector::crossVec3));
                    return bindings;
                }
            }

            void VectorWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // Made once: the same closures serve every environment, on any thread.
                static const Bindings bindings = vectorBindings();
                // The type belongs to this environment, so it is looked up and filled on each
                // call, while the closures in the static list are reused.
                qvScripts::UserType& type = userType(environment, VECTOR);
                registerDefaultLifetime<Vector>(type);
                components::registerAttributes<Vector>(type);
                registerBindings(type, bindings);
                // The cast and the view are script types with names of their own. Both are also
                // given the name of the vector type, which ties their elements to the type filled
                // above, so the three have to be registered in the same environment.
                qvMemoryWrap::BufferCastWrapper<Vector>::updateEnvironment(environment, scriptName(BUFFER_CAST_VECTOR),
                                                                           scriptName(VECTOR));
                qvMemoryWrap::BufferViewWrapper<Vector>::updateEnvironment(environment, scriptName(BUFFER_VIEW_VECTOR),
                                                                           scriptName(VECTOR));
            }
        }
    }
}
