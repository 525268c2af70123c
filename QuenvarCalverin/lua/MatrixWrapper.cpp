/*
 * Registers the 4x4 matrix as a script type: constructors from numbers, member functions,
 * operators, a text form and direct access to its floats. matrixBindings collects the functions
 * into one list, which updateEnvironment builds on its first call and reuses for later
 * environments. The storage attribute is registered separately on the type, since it is an
 * attribute and not a function. Operators go through small free functions that take their operands
 * by const reference.
 */
#include <QuenvarCalverin/lua/MathsScriptTypes.h>
#include <QuenvarCalverin/lua/MatrixWrapper.h>

#include <cstring>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvMathsWrap
        {
            namespace
            {
                using qvMaths::Matrix;
                using qvMaths::Vector;

                // "newMat2", "newMat3", "newMat4": the upper-left block of that size, row by row, from as many
                // numbers; the rest of the identity around it.
                template <size_t N>
                qvScripts::FunctionParameter newMat(const qvScripts::FunctionParameters& args)
                {
                    // Elements outside the N by N block keep the values of a default-constructed
                    // Matrix.
                    Matrix matrix;
                    for (size_t row = 0; row < N; ++row)
                        for (size_t column = 0; column < N; ++column)
                            matrix.m[row][column] = args[row * N + column]._float;
                    return valueResult(matrix);
                }

                // Declares exactly the N * N floats that newMat<N> reads: 4, 9 or 16. Both take
                // the size from the same template argument, so the count and the indices cannot
                // drift apart.
                template <size_t N>
                Binding newMatBinding(const char* name)
                {
                    Binding binding;
                    binding._name = name;
                    binding._parameters.assign(N * N, DeclaredParameter{qvScripts::FLOAT, SCRIPT_NAME_COUNT});
                    binding._function = &newMat<N>;
                    return binding;
                }

                // These wrappers give operatorBinding plain functions with one clear signature
                // each; the results are new matrices and the operands stay unchanged.
                Matrix matrixSum(const Matrix& a, const Matrix& b) { return a + b; }
                Matrix matrixDifference(const Matrix& a, const Matrix& b) { return a - b; }
                // The order of the operands matters, since a matrix product is not commutative: a
                // stays on the left.
                Matrix matrixProduct(const Matrix& a, const Matrix& b) { return a * b; }
                bool matrixEqual(const Matrix& a, const Matrix& b) { return a == b; }

                // "Mat", "(" and each row on a line of its own after a tab; every element but the last is
                // followed by ", ", and nothing follows the closing parenthesis.
                qvMemory::String matrixText(const Matrix& matrix)
                {
                    // For the identity, the first row becomes a tab, "1.000000, 0.000000,
                    // 0.000000, 0.000000", then ", " and a line break; the fourth row ends with
                    // the line break alone.
                    qvMemory::String result("Mat\n(\n");
                    for (int row = 0; row < 4; ++row)
                        result += qvMemory::String("\t") + fixedList(matrix.m[row], 4) + (row < 3 ? ", \n" : "\n");
                    result += ")";
                    return result;
                }

                // The sixteen floats themselves, as a "std.array_array_float_4_4" that keeps the matrix alive.
                void registerStorage(qvScripts::UserType& type)
                {
                    qvScripts::UserTypeAttribute storage;
                    storage._name = "_m";
                    storage._type = qvScripts::USER_TYPE_BORROWED;
                    storage._userTypeName = scriptName(ARRAY_ARRAY_FLOAT_4_4);
                    // The getter hands out a pointer into the matrix itself, so the matrix has to
                    // live as long as a script holds the array.
                    storage._keepsReceiver = true;
                    // The setter copies from args[1]._object without a null check, so nil has to
                    // be turned away before it gets there.
                    storage._refusesNil = true;
                    storage._getter = [](void* object) {
                        // Returns the address of the member array and no copy: writes through the
                        // script array change this matrix. The false keeps the script object from
                        // owning memory that is part of the matrix.
                        return qvScripts::FunctionParameter(static_cast<Matrix*>(object)->m,
                                                            scriptName(ARRAY_ARRAY_FLOAT_4_4), false);
                    };
                    storage._setter = [](const qvScripts::FunctionParameters& args) {
                        // Copies all sixteen floats at once, which relies on the rows of a
                        // two-dimensional array lying one after another. The source must hold as
                        // many floats; later changes to it do not reach this matrix.
                        std::memcpy(static_cast<Matrix*>(args[0]._object)->m, args[1]._object, sizeof(float) * 16);
                    };
                    type.setAttribute(storage);
                }

                // Collects the matrix functions. In each addFamily call the cast on the first
                // entry spells out the signature shared by the family, and the members are listed
                // in the order of their suffixes.
                Bindings matrixBindings()
                {
                    using Part = Vector (Matrix::*)() const;
                    using Copy = Matrix (Matrix::*)() const;
                    using InPlace = Matrix& (Matrix::*)();
                    using Number = float (Matrix::*)() const;
                    // Four suffixes for four rows and four columns; the member lists below have to
                    // keep the same order, or a script would get another row than it named.
                    constexpr const char* const INDICES[] = {"0", "1", "2", "3"};
                    Bindings bindings = {newMatBinding<2>("newMat2"), newMatBinding<3>("newMat3"),
                                         newMatBinding<4>("newMat4")};
                    addFamily(bindings, "getRow", INDICES,
                              {Part(&Matrix::getRow0), &Matrix::getRow1, &Matrix::getRow2, &Matrix::getRow3});
                    addFamily(bindings, "getCol", INDICES,
                              {Part(&Matrix::getCol0), &Matrix::getCol1, &Matrix::getCol2, &Matrix::getCol3});
                    bindings.push_back(method("get", &Matrix::get));
                    bindings.push_back(method("set", &Matrix::set));
                    // The getInverse members are const and return a new Matrix, while the inverse
                    // members below are non-const and return a Matrix reference. Mixing up the two
                    // families would change matrices that a script only meant to read.
                    addFamily(bindings, "getInverse", MAT_SUFFIXES,
                              {Copy(&Matrix::getInverseMat2), &Matrix::getInverseMat3, &Matrix::getInverseMat4});
                    bindings.push_back(method("getTranspose", &Matrix::getTranspose));
                    addFamily(bindings, "inverse", MAT_SUFFIXES,
                              {InPlace(&Matrix::inverseMat2), &Matrix::inverseMat3, &Matrix::inverseMat4});
                    bindings.push_back(method("transpose", &Matrix::transpose));
                    bindings.push_back(method("getPositionComponent", &Matrix::getPositionComponent));
                    bindings.push_back(method("getOrientationComponent", &Matrix::getOrientationComponent));
                    bindings.push_back(method("getScaleComponent", &Matrix::getScaleComponent));
                    bindings.push_back(method("getDecomposed", &Matrix::getDecomposed));
                    bindings.push_back(method("setToViewMatrixDirection", &Matrix::setToViewMatrixDirection));
                    bindings.push_back(method("setToPerspectiveMatrix", &Matrix::setToPerspectiveMatrix));
                    bindings.push_back(method("setToOrthographicMatrix", &Matrix::setToOrthographicMatrix));
                    bindings.push_back(method("setPositionComponent", &Matrix::setPositionComponent));
                    bindings.push_back(method("setOrientationComponent", &Matrix::setOrientationComponent));
                    bindings.push_back(method("setScaleComponent", &Matrix::setScaleComponent));
                    bindings.push_back(method("setToTransformation", &Matrix::setToTransformation));
                    // A const member that returns a float, like the trace family after it, so both
                    // share the Number signature.
                    addFamily(bindings, "getDeterminant", MAT_SUFFIXES,
                              {Number(&Matrix::getDeterminantMat2), &Matrix::getDeterminantMat3,
                               &Matrix::getDeterminantMat4});
                    addFamily(bindings, "getTrace", MAT_SUFFIXES,
                              {Number(&Matrix::getTraceMat2), &Matrix::getTraceMat3, &Matrix::getTraceMat4});
                    // The text form and the operators are bound from the free functions above, not
                    // from members of Matrix.
                    bindings.push_back(operatorBinding(qvScripts::TO_STRING, &matrixText));
                    bindings.push_back(operatorBinding(qvScripts::ADD, &matrixSum));
                    bindings.push_back(operatorBinding(qvScripts::SUBTRACT, &matrixDifference));
                    bindings.push_back(operatorBinding(qvScripts::MULTIPLY, &matrixProduct));
                    bindings.push_back(operatorBinding(qvScripts::EQUAL, &matrixEqual));
                    return bindings;
                }
            }

            // Registers the type in one environment. The bindings are shared between environments,
            // while the lifetime functions and the storage attribute are set on each environment's
            // type in turn.
            void MatrixWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = matrixBindings();
                qvScripts::UserType& type = userType(environment, MATRIX);
                // Uses the same Matrix type that the storage accessors cast the receiver to; the
                // two have to agree.
                registerDefaultLifetime<Matrix>(type);
                registerStorage(type);
                registerBindings(type, bindings);
            }
        }
    }
}
