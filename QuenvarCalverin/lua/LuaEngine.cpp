/*
 * Builds the script vocabulary of one environment in two passes. The first walks scriptNameTable
 * and creates empty namespaces and user types; the second calls the wrappers, which look those up
 * by name and fill them with functions, attributes and constants. The passes must not be mixed,
 * because a wrapper may refer to a type that another one fills.
 */
#include <QuenvarCalverin/lua/EngineBindings.h>
#include <QuenvarCalverin/lua/ImageWrappers.h>
#include <QuenvarCalverin/lua/LogWrapper.h>
#include <QuenvarCalverin/lua/LuaEngine.h>
#include <QuenvarCalverin/lua/MathConstantsWrapper.h>
#include <QuenvarCalverin/lua/MatrixWrapper.h>
#include <QuenvarCalverin/lua/MemoryWrappers.h>
#include <QuenvarCalverin/lua/QuaternionWrapper.h>
#include <QuenvarCalverin/lua/ResourceManagerWrapper.h>
#include <QuenvarCalverin/lua/ScriptNames.h>
#include <QuenvarCalverin/lua/ScriptsWrappers.h>
#include <QuenvarCalverin/lua/TaskWrappers.h>
#include <QuenvarCalverin/lua/VectorWrapper.h>

namespace qvCalverin
{
    namespace lua
    {
        bool LuaEngine::initialize(qvScripts::Environment* environment)
        {
            // The table is the single source of names: a new wrapper needs its entry there, or its
            // type does not exist when the second pass asks for it.
            for (const ScriptNameEntry& entry : scriptNameTable())
            {
                // Made by the graphics registration, inside "qvGraphics".
                if (entry._name == RESOURCE_LOAD_STATE_NAMESPACE)
                    continue;
                // The flag decides what is created: a namespace just groups names, while a user
                // type can carry methods and a destructor.
                if (entry._isNamespace)
                    environment->setNamespace(scriptName(entry._name));
                else
                    environment->setUserType(scriptName(entry._name));
            }

            // Runs first, so that print already goes to the log during the registrations that
            // follow.
            qvCalverinWrap::LogWrapper::updateEnvironment(environment);
            // Here the first pass pays off: the load result's attributes name EXPORT_NODE and
            // EXPORT_ERROR, which exist by now whether or not their own wrappers have run.
            registerExportBindings(environment);
            registerGraphicsBindings(environment);
            qvImagesWrap::ImageWrapper::updateEnvironment(environment);
            qvImagesWrap::JpgEncoderWrapper::updateEnvironment(environment);
            qvImagesWrap::CompositeEncoderWrapper::updateEnvironment(environment);
            qvMathsWrap::MatrixWrapper::updateEnvironment(environment);
            qvMathsWrap::QuaternionWrapper::updateEnvironment(environment);
            qvMathsWrap::VectorWrapper::updateEnvironment(environment);
            qvMathsWrap::MathConstantsWrapper::updateEnvironment(environment);
            qvMemoryWrap::updateEnvironment(environment);
            qvResourcesWrap::ResourceManagerWrapper::updateEnvironment(environment);
            qvScriptsWrap::EnvironmentWrapper::updateEnvironment(environment);
            qvScriptsWrap::InterpreterWrapper::updateEnvironment(environment);
            qvScriptsWrap::CompilationFailureTypeWrapper::updateEnvironment(environment);
            qvScriptsWrap::CompilationResultWrapper::updateEnvironment(environment);
            qvScriptsWrap::ScriptWrapper::updateEnvironment(environment);
            qvTasksWrap::SchedulerTaskWrapper::updateEnvironment(environment);
            qvTasksWrap::ThreadWrapper::updateEnvironment(environment);
            stdWrap::ArrayWrapper::updateEnvironment(environment);
            // No step above changes this value: a print replacement that failed, for example,
            // shows up in the log and not here.
            return true;
        }
    }
}
