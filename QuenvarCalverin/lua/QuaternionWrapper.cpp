/*
 * Gives scripts the quaternion type with its conversions, rotations, arithmetic and text form.
 * Most bindings come from the adapter templates, which derive parameters and results from the C++
 * signatures; apply is bound by hand because it returns its argument instead of its receiver. The
 * bindings are built once and then registered on the user type of each environment passed in.
 */
#include <QuenvarCalverin/lua/MathsScriptTypes.h>
#include <QuenvarCalverin/lua/QuaternionWrapper.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMathsWrap
        {
            namespace
            {
                using qvMaths::Quaternion;
                using qvMaths::Vector;

                // A constructor has no address to bind, so this free function stands in for it;
                // the by-value result becomes a script object.
                Quaternion newQuat4(float x, float y, float z, float w) { return Quaternion(x, y, z, w); }
                // Quaternion multiplication is not commutative: a is the left operand from args[0]
                // and b the right one from args[1], and swapping them changes the rotation.
                Quaternion quaternionProduct(const Quaternion& a, const Quaternion& b) { return a * b; }
                qvMemory::String quaternionText(const Quaternion& q) { return components::text("Quat", q); }

                // The vector argument is rotated in place and handed back as the same script object.
                qvScripts::FunctionParameter apply(const qvScripts::FunctionParameters& args)
                {
                    static_cast<const Quaternion*>(args[0]._object)->apply(*static_cast<Vector*>(args[1]._object));
                    // The adapters can only hand back args[0] this way; here it is the object in
                    // args[1].
                    return qvScripts::FunctionParameter(qvScripts::ScriptObjectReference(args[1]._view));
                }

                Bindings quaternionBindings()
                {
                    Binding applyBinding;
                    applyBinding._kind = Binding::METHOD;
                    applyBinding._name = "apply";
                    // Written by hand, since apply takes raw script arguments and no types can be
                    // derived from it. It reads both _object and _view of this slot, but only
                    // _object of the receiver, so _receiverKept is not set.
                    applyBinding._parameters = {{qvScripts::USER_TYPE_OWNED, VECTOR}};
                    applyBinding._function = &apply;
                    return {
                        staticFunction("newQuat4", &newQuat4),
                        method("getAsEulerAngles", &Quaternion::getAsEulerAngles),
                        method("transform", &Quaternion::transform),
                        applyBinding,
                        method("setFromAxisAngle", &Quaternion::setFromAxisAngle),
                        method("setFromEuler", &Quaternion::setFromEuler),
                        method("setFromOrientationMatrix", &Quaternion::setFromOrientationMatrix),
                        method("setFromTransformationMatrix", &Quaternion::setFromTransformationMatrix),
                        operatorBinding(qvScripts::TO_STRING, &quaternionText),
                        operatorBinding(qvScripts::ADD, &components::sum<Quaternion>),
                        operatorBinding(qvScripts::SUBTRACT, &components::difference<Quaternion>),
                        operatorBinding(qvScripts::MULTIPLY, &quaternionProduct),
                        operatorBinding(qvScripts::DIVIDE, &components::quotient<Quaternion>),
                        operatorBinding(qvScripts::EQUAL, &components::equal<Quaternion>),
                    };
                }
            }

            void QuaternionWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // Built on the first call and reused for later environments, which works because
                // the bindings hold function pointers and no environment state.
                static const Bindings bindings = quaternionBindings();
                qvScripts::UserType& type = userType(environment, QUATERNION);
                registerDefaultLifetime<Quaternion>(type);
                components::registerAttributes<Quaternion>(type);
                registerBindings(type, bindings);
            }
        }
    }
}
