/*
 * Makes serialisation trees and their JSON import and export usable from scripts. A script calls
 * importIntoTree, gets a load result that it owns, and reads the tree and the error record out of
 * it as borrowed views on that one object. The updateEnvironment methods look up a user type by
 * name and fill it, so the types must already exist in the environment. Their tables are
 * function-local statics, built on the first call and used again for each further environment, so
 * nothing in them may depend on one environment.
 */
#include <QuenvarCalverin/lua/EngineBindings.h>
#include <QuenvarCalverin/lua/ExportWrappers.h>
#include <QuenvarCalverin/lua/EngineScriptTypes.h>
#include <QuenvarExport/JsonExporter.h>

namespace qvCalverin
{
    namespace lua
    {
        namespace qvExportWrap
        {
            namespace
            {
                using qvExport::ExporterLoadResult;
                using qvExport::Node;
                using qvScripts::FunctionParameter;

                // The cast is unchecked: object must point to an ExporterLoadResult. That holds
                // for both script types using it, since an EXPORT_ERROR object carries the address
                // of the load result and not of a separate record. The const return keeps the
                // attribute getters from changing the result.
                const ExporterLoadResult& loadResult(void* object) { return *static_cast<const ExporterLoadResult*>(object); }

                // Pairs script names with Node's member functions. Where a name needs a particular
                // signature, the casts to Index and Path select it, because the address of an
                // overloaded function is ambiguous by itself.
                Bindings makeNodeBindings()
                {
                    using Index = Node* (Node::*)(unsigned int) const;
                    using Path = Node* (Node::*)(qvMemory::StringView) const;
                    // The two forms of getMemberValue become two script names:
                    // getMemberValue("size") looks a member up by its key, getMemberValueIndex(1)
                    // by its position. A script name listed here is what scripts call, so renaming
                    // one breaks them even if the C++ function stays.
                    return {
                        method("getNodeNature", &Node::getNodeNature),
                        method("getNodeValueType", &Node::getNodeValueType),
                        method("getArraySize", &Node::getArraySize),
                        method("isValueTypeNumber", &Node::isValueTypeNumber),
                        method("getArrayElement", Index(&Node::getArrayElement)),
                        method("getMemberCount", &Node::getMemberCount),
                        method("getMemberKey", &Node::getMemberKey),
                        method("getMemberValue", Path(&Node::getMemberValue)),
                        method("getMemberValueIndex", Index(&Node::getMemberValue)),
                        method("getValueAsString", &Node::getValueAsString),
                        method("getValueAsInt", &Node::getValueAsInt),
                        // Scripts have one kind of integer: the unsigned forms are the signed ones.
                        method("getValueAsUint", &Node::getValueAsInt),
                        method("getValueAsFloat", &Node::getValueAsFloat),
                        method("getValueAsDouble", &Node::getValueAsDouble),
                        method("getValueAsBool", &Node::getValueAsBool),
                        method("addElement", &Node::addElement),
                        method("addMember", &Node::addMember),
                        method("setAsString", &Node::setAsString),
                        method("setAsInt", &Node::setAsInt),
                        method("setAsUint", &Node::setAsInt),
                        method("setAsFloat", &Node::setAsFloat),
                        method("setAsDouble", &Node::setAsDouble),
                        method("setAsBool", &Node::setAsBool),
                    };
                }
            }

            void ExportErrorWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // The record is the load result itself, seen through its error fields.
                static const Attributes attributes = {
                    attribute("_errorDesc", qvScripts::STRING,
                              [](void* object) { return FunctionParameter(qvMemory::StringView(loadResult(object).message)); }),
                    attribute("_errorInfo", qvScripts::STRING,
                              [](void* object) { return FunctionParameter(qvMemory::StringView(loadResult(object).report)); }),
                    attribute("_index", qvScripts::STRING,
                              [](void* object) { return FunctionParameter(static_cast<int>(loadResult(object).errorOffset)); }),
                    attribute("_activated", qvScripts::STRING,
                              [](void* object) { return FunctionParameter(loadResult(object).failed); }),
                };
                // No destructor is registered for this type. Its objects share the address of the
                // load result, which has its own destructor, so freeing one here would delete the
                // result a second time.
                registerAttributes(userType(environment, EXPORT_ERROR), attributes);
            }

            void ExporterLoadResultWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // Both are parts of the result: a script holding one holds the result and its tree.
                static const Attributes attributes = {
                    attribute(
                        "_tree", qvScripts::USER_TYPE_BORROWED,
                        [](void* object) {
                            // The false marks the node as not owned by the script. root keeps the
                            // ownership, and the tree goes when the load result is destroyed; an
                            // owned node would be deleted twice.
                            return FunctionParameter(loadResult(object).root.get(), scriptName(EXPORT_NODE), false);
                        },
                        {}, EXPORT_NODE, true),
                    attribute(
                        "_error", qvScripts::USER_TYPE_BORROWED,
                        [](void* object) { return FunctionParameter(object, scriptName(EXPORT_ERROR), false); }, {},
                        EXPORT_ERROR, true),
                };
                qvScripts::UserType& type = userType(environment, EXPORTER_LOAD_RESULT);
                // importIntoTree hands its result over to the script, so the collection has to
                // destroy it, and the tree with it.
                registerDestructor<ExporterLoadResult>(type);
                registerAttributes(type, attributes);
            }

            void JsonExporterWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                // Both entries are static functions: scripts call them on the type itself, and no
                // JsonExporter object is made, so no lifetime is registered for it.
                static const Bindings bindings = {
                    staticFunction("exportTreeIntoString", &qvExport::JsonExporter::exportTreeIntoString),
                    staticFunction("importIntoTree", &qvExport::JsonExporter::importIntoTree),
                };
                registerBindings(userType(environment, JSON_EXPORTER), bindings);
            }

            void NodeWrapper::updateEnvironment(qvScripts::Environment* environment)
            {
                static const Bindings bindings = makeNodeBindings();
                qvScripts::UserType& type = userType(environment, EXPORT_NODE);
                // Lets scripts create roots and have them freed by the collection. Nodes reached
                // through a load result are passed as not owned, so this destructor is not applied
                // to them.
                registerDefaultLifetime<Node>(type);
                registerBindings(type, bindings);
            }
        }
    }
}
