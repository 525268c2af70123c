/*
 * Registers renderer managers as script types, one ManagerWrapper instantiation per manager. Each
 * ManagerTable specialisation gives the script type, the name functions in registration order and
 * further functions of that manager. On its first call, updateEnvironment turns the table into
 * bindings through bindings(), keeps them in a static, and registers that same list again for
 * later environments. A script call then reaches one of the static functions, which works on the
 * manager's process-wide instance and hands objects out without ownership.
 */
#include <QuenvarCalverin/lua/ManagerWrapper.h>
#include <QuenvarScripts/NativeObjects.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvGraphicsWrap
        {
            namespace
            {
                // One row of the table below: the name a script calls and how many string
                // arguments it takes. The rows are found by index, so a new MANAGER_FUNCTION value
                // needs a row here and an entry in CALLS at the same position.
                struct ManagerFunctionName
                {
                    const char* _name;
                    // Every argument of a name function is a name.
                    size_t _nameCount;
                };

                // By MANAGER_FUNCTION value.
                constexpr ManagerFunctionName MANAGER_FUNCTION_NAMES[] = {
                    {"createOrRetrieve", 1},
                    {"get", 1},
                    {"rename", 2},
                    {"erase", 1},
                };
            }

            template <class Manager>
            qvScripts::FunctionParameter ManagerWrapper<Manager>::createOrRetrieve(const qvScripts::FunctionParameters& args)
            {
                // Reads args[0] without checking the count. Script calls go through a binding that
                // declares one string; native code that calls this directly must pass the same.
                // The final false leaves ownership with the manager.
                return qvScripts::FunctionParameter(Manager::getInstance()->createOrRetrieve(args[0]._string),
                                                    scriptName(ScriptTypeOf<Object>::NAME), false);
            }

            template <class Manager>
            qvScripts::FunctionParameter ManagerWrapper<Manager>::get(const qvScripts::FunctionParameters& args)
            {
                // The registered name is referred to, not copied: a look-up costs no allocation.
                static const qvMemory::String* const name = &scriptName(ScriptTypeOf<Object>::NAME);
                // The static holds the address of the registered name, so the string behind
                // scriptName has to outlive the results that point to it.
                return qvScripts::FunctionParameter(Manager::getInstance()->get(args[0]._string), name, false);
            }

            template <class Manager>
            qvScripts::FunctionParameter ManagerWrapper<Manager>::rename(const qvScripts::FunctionParameters& args)
            {
                // args[0] is the present name and args[1] the new one; swapping them would look up
                // the wrong object.
                Manager::getInstance()->rename(args[0]._string, args[1]._string);
                return qvScripts::FunctionParameter();
            }

            template <class Manager>
            qvScripts::FunctionParameter ManagerWrapper<Manager>::erase(const qvScripts::FunctionParameters& args)
            {
                // Script objects kept for it would otherwise reach the deleted object.
                qvScripts::forgetNativeObject(Manager::getInstance()->get(args[0]._string));
                // Has to follow the look-up above: that call finds the object by its name, and the
                // pointer is needed while the object still exists.
                Manager::getInstance()->erase(args[0]._string);
                return qvScripts::FunctionParameter();
            }

            // Builds one binding for each entry of the half-open range from first to last, in that
            // order; an empty range gives an empty list. For example RENAME has the value 2, so it
            // takes the row {"rename", 2}, gets two string parameters and calls CALLS[2], which is
            // &rename.
            template <class Manager>
            Bindings ManagerWrapper<Manager>::bindings(const MANAGER_FUNCTION* first, const MANAGER_FUNCTION* last)
            {
                using Call = qvScripts::FunctionParameter (*)(const qvScripts::FunctionParameters&);
                // By MANAGER_FUNCTION value, as the names.
                static constexpr Call CALLS[] = {&createOrRetrieve, &get, &rename, &erase};
                Bindings made;
                for (const MANAGER_FUNCTION* function = first; function != last; ++function)
                {
                    Binding binding;
                    binding._name = MANAGER_FUNCTION_NAMES[*function]._name;
                    // Makes _nameCount equal parameters, so the declared count matches the args
                    // indices that the function reads.
                    binding._parameters.assign(MANAGER_FUNCTION_NAMES[*function]._nameCount,
                                               DeclaredParameter{qvScripts::STRING, SCRIPT_NAME_COUNT});
                    binding._function = CALLS[*function];
                    made.push_back(std::move(binding));
                }
                return made;
            }

            // Registers the manager's type in one environment. The static list belongs to this
            // instantiation, so each manager has its own, and it is built once however many
            // environments are set up.
            template <class Manager>
            void ManagerWrapper<Manager>::updateEnvironment(qvScripts::Environment* environment)
            {
                using Table = ManagerTable<Manager>;
                static const Bindings bindings = [] {
                    // The qualification is needed: inside this initialiser the plain name bindings
                    // already means the static variable, which hides the member function.
                    Bindings made = ManagerWrapper::bindings(std::begin(Table::FUNCTIONS), std::end(Table::FUNCTIONS));
                    // The list returned by ownFunctions lives until the loop ends, so its elements
                    // can be moved out. They come after the name functions.
                    for (Binding& own : Table::ownFunctions())
                        made.push_back(std::move(own));
                    return made;
                }();
                registerBindings(userType(environment, Table::TYPE), bindings);
            }

            // The tables, in the order the functions are registered.
            template <>
            struct ManagerTable<qvGraphics::CameraManager>
            {
                static constexpr SCRIPT_NAME TYPE = CAMERA_MANAGER;
                // GET is left out, so a script reaches a camera by name through createOrRetrieve,
                // which makes one when the name is new.
                static constexpr MANAGER_FUNCTION FUNCTIONS[] = {CREATE_OR_RETRIEVE, ERASE, RENAME};
                static Bindings ownFunctions()
                {
                    // Bound from a member function pointer, so it needs no row in
                    // MANAGER_FUNCTION_NAMES and no MANAGER_FUNCTION value.
                    return {instanceFunction("getActiveRenderCam", &qvGraphics::CameraManager::getActiveRenderCam)};
                }
            };

            template <>
            struct ManagerTable<qvGraphics::ViewportManager>
            {
                static constexpr SCRIPT_NAME TYPE = VIEWPORT_MANAGER;
                static constexpr MANAGER_FUNCTION FUNCTIONS[] = {CREATE_OR_RETRIEVE, ERASE, RENAME};
                static Bindings ownFunctions()
                {
                    return {instanceFunction("getActiveViewport", &qvGraphics::ViewportManager::getActiveViewport)};
                }
            };

            // Managers with the name functions only.
            template <class Manager, SCRIPT_NAME Type, MANAGER_FUNCTION... Functions>
            struct NameFunctionsOnly
            {
                static constexpr SCRIPT_NAME TYPE = Type;
                // The pack keeps its order, so the template arguments of a table are also its
                // registration order. At least one is needed, because an array cannot have zero
                // elements.
                static constexpr MANAGER_FUNCTION FUNCTIONS[] = {Functions...};
                // Empty, so the second loop in updateEnvironment adds nothing for these managers.
                static Bindings ownFunctions() { return {}; }
            };

            template <>
            struct ManagerTable<qvGraphics::CompositorManager>
            : NameFunctionsOnly<qvGraphics::CompositorManager, COMPOSITOR_MANAGER, CREATE_OR_RETRIEVE, GET, RENAME, ERASE>
            {
            };

            template <>
            struct ManagerTable<qvGraphics::ProgramManager>
            : NameFunctionsOnly<qvGraphics::ProgramManager, PROGRAM_MANAGER, CREATE_OR_RETRIEVE, GET, RENAME, ERASE>
            {
            };

            template <>
            struct ManagerTable<qvGraphics::ShaderManager>
            : NameFunctionsOnly<qvGraphics::ShaderManager, SHADER_MANAGER, CREATE_OR_RETRIEVE, GET, RENAME, ERASE>
            {
            };

            template <>
            struct ManagerTable<qvGraphics::TextureManager>
            : NameFunctionsOnly<qvGraphics::TextureManager, TEXTURE_MANAGER, CREATE_OR_RETRIEVE, GET, RENAME, ERASE>
            {
            };

            // Like the camera and viewport tables, this one has no GET.
            template <>
            struct ManagerTable<qvGraphics::NodeManager>
            : NameFunctionsOnly<qvGraphics::NodeManager, NODE_MANAGER, CREATE_OR_RETRIEVE, ERASE, RENAME>
            {
            };

            // Without RENAME and ERASE here, scripts are not given these two functions for render
            // queues; native code can still call them on the wrapper.
            template <>
            struct ManagerTable<qvGraphics::RenderQueueManager>
            : NameFunctionsOnly<qvGraphics::RenderQueueManager, RENDER_QUEUE_MANAGER, CREATE_OR_RETRIEVE, GET>
            {
            };

            template <>
            struct ManagerTable<qvGraphics::MeshManager> : NameFunctionsOnly<qvGraphics::MeshManager, MESH_MANAGER, CREATE_OR_RETRIEVE, GET>
            {
            };
        }
    }
}

// These instantiations stay below the ManagerTable specialisations, which updateEnvironment needs
// when it is instantiated. The member definitions are in this source file, so a further manager
// needs a line here as well as its extern declaration in the header.
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::CameraManager>;
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::CompositorManager>;
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::NodeManager>;
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::RenderQueueManager>;
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::ViewportManager>;
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::MeshManager>;
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::ProgramManager>;
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::ShaderManager>;
template class qvCalverin::lua::qvGraphicsWrap::ManagerWrapper<qvGraphics::TextureManager>;
