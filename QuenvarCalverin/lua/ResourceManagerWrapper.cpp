/*
 * Offers the process-wide resource manager to scripts as static functions for path queries, path
 * conversions, existence checks and whole-file loading and saving. Path and existence functions
 * bind the manager's members directly, and the adapter fetches the instance at each call. Loading
 * and saving go through free functions that convert between script buffers and what the manager
 * takes or returns.
 */
#include <QuenvarCalverin/lua/EngineScriptTypes.h>
#include <QuenvarCalverin/lua/ResourceManagerWrapper.h>
#include <QuenvarResources/ResourceManager.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvResourcesWrap
        {
            namespace
            {
                using qvResources::ResourceManager;

                // With the manager's log line for a file it cannot read; an empty file gives nothing too.
                qvScripts::FunctionParameter loadFileIntoMemory(qvMemory::StringView path)
                {
                    qvMemory::Buffer bytes = ResourceManager::getInstance()->loadFileIntoMemory(path, false);
                    // This test has to come before the move below, which gives the contents away.
                    // The default parameter is the same result that the adapters give for a void
                    // function.
                    if (bytes.empty())
                        return qvScripts::FunctionParameter();
                    // The bytes move into a heap Buffer that the script owns, under the same type
                    // name as the buffers made by fromString.
                    return qvScripts::FunctionParameter(new qvMemory::Buffer(std::move(bytes)), scriptName(BUFFER), true);
                }

                // The buffer arrives as a borrowed reference, so the script keeps ownership. An
                // empty one is not filtered out as in loading: a view of size zero is passed on.
                // The manager's bool goes back to the script unchanged, and is the only sign of
                // failure given here.
                bool saveFileToDisk(qvMemory::StringView path, const qvMemory::Buffer& data)
                {
                    return ResourceManager::getInstance()->saveFileToDisk(
                        path, qvMemory::BufferView<unsigned char>(data.getData(), data.getSize()), false);
                }

                Bindings makeBindings()
                {
                    using Path = qvMemory::StringView (ResourceManager::*)() const;
                    using Converter = qvMemory::String (ResourceManager::*)(const qvMemory::StringView&) const;
                    // Path and Converter spell out the exact signature, which selects one member
                    // where a name is overloaded. The existence checks are passed without a cast,
                    // so giving either of them a matching overload would stop its line from
                    // compiling until a cast is added.
                    return {
                        instanceFunction("getWorkingPath", Path(&ResourceManager::getWorkingPath)),
                        instanceFunction("getWorkingPathAbsolute", Path(&ResourceManager::getWorkingPathAbsolute)),
                        instanceFunction("getLaunchedPath", Path(&ResourceManager::getLaunchedPath)),
                        instanceFunction("getRelativeFromAbsolute", Converter(&ResourceManager::getRelativeFromAbsolute)),
                        instanceFunction("getAbsoluteFromRelative", Converter(&ResourceManager::getAbsoluteFromRelative)),
                        instanceFunction("getRelativeFromWorkingDir", Converter(&ResourceManager::getRelativeFromWorkingDir)),
                        instanceFunction("getAbsoluteFromWorkingDir", Converter(&ResourceManager::getAbsoluteFromWorkingDir)),
                        instanceFunction("getFromWorkingDirFromRelative",
                                         Converter(&ResourceManager::getFromWorkingDirFromRelative)),
                        instanceFunction("getFromWorkingDirFromAbsolute",
                                         Converter(&ResourceManager::getFromWorkingDirFromAbsolute)),
                        instanceFunction("checkFileExists", &ResourceManager::checkFileExists),
                        instanceFunction("checkFolderExists", &ResourceManager::checkFolderExists),
                        staticFunction("loadFileIntoMemory", &loadFileIntoMemory),
                        staticFunction("saveFileToDisk", &saveFileToDisk),
                    };
                }
            }

            void ResourceManagerWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = makeBindings();
                // Only static functions are attached here, with no constructor or destructor,
                // since the manager is reached through getInstance and not through a script
                // object.
                registerBindings(userType(environment, RESOURCE_MANAGER), bindings);
            }
        }
    }
}
