/*
 * Replaces a fixed set of Lua-visible static functions with wrappers that do the same work and
 * then tell the editor what a script changed. Each table row pairs a function's place in the
 * script environment with its original binding and a report. When a script calls one, the binding
 * runs, the report reads the same arguments, and a reporter is called if one is set and the
 * arguments qualify. The reporters live in one shared table that is read at call time, so they may
 * be set after installation.
 */
#include <qvEditor/scripts/EditorScriptFunctions.h>

#include <QuenvarCalverin/ScriptsEngine.h>
#include <QuenvarCalverin/lua/ManagerWrapper.h>
#include <QuenvarCalverin/lua/ResourceWrappers.h>
#include <QuenvarCalverin/lua/ScriptNames.h>
#include <QuenvarScripts/Function.h>
#include <QuenvarScripts/UserType.h>

#include <iterator>

namespace qvEditor
{
    namespace
    {
        using qvScripts::FunctionParameter;
        using qvScripts::FunctionParameters;
        using Binding = FunctionParameter (*)(const FunctionParameters&);
        using Report = void (*)(const FunctionParameters&);

        // Reports only what a name or a texture argument holds: a script that passed something else got the
        // binding's own answer and the panels hear nothing.
        qvMemory::StringView nameAt(const FunctionParameters& args, size_t index)
        {
            // The size is tested before the element is read, so a missing argument gives an empty
            // view: a rename called with one argument has no new name and goes unreported.
            return args.getSize() > index && args[index]._type == qvScripts::STRING ? qvMemory::StringView(args[index]._string)
                                                                                    : qvMemory::StringView();
        }

        // Asks the manager for the name after the binding has run, so a creation that left nothing
        // behind is not reported. An object that already existed and was merely retrieved is
        // reported too.
        template <class Manager>
        void reportCreated(const FunctionParameters& args, const EditorScriptReporters::Named& reporter)
        {
            const qvMemory::StringView name = nameAt(args, 0);
            if (reporter && !name.empty() && Manager::getInstance()->get(name) != nullptr)
                reporter(name);
        }

        // Does not consult the manager: after an erase the object can no longer be looked up, so
        // the name alone is passed on, whether or not it existed.
        void reportNamed(const FunctionParameters& args, const EditorScriptReporters::Named& reporter)
        {
            const qvMemory::StringView name = nameAt(args, 0);
            if (reporter && !name.empty())
                reporter(name);
        }

        // Needs both names, and does not check whether the rename succeeded.
        void reportRenamed(const FunctionParameters& args, const EditorScriptReporters::Renamed& reporter)
        {
            const qvMemory::StringView oldName = nameAt(args, 0);
            const qvMemory::StringView newName = nameAt(args, 1);
            if (reporter && !oldName.empty() && !newName.empty())
                reporter(oldName, newName);
        }

        EditorScriptReporters& reporters() { return EditorScriptReporters::get(); }

        using namespace qvCalverin::lua;
        using namespace qvCalverin::lua::qvGraphicsWrap;

        // One function to replace: the user type and function name locate it in the environment,
        // the binding does the work and the report follows it.
        struct Replacement
        {
            SCRIPT_NAME userType;
            const char* function;
            Binding binding;
            Report report;
        };

        const Replacement REPLACEMENTS[] = {
            {SHADER_MANAGER, "createOrRetrieve", &ShaderManagerWrapper::createOrRetrieve,
             [](const FunctionParameters& args) {
                 reportCreated<qvGraphics::ShaderManager>(args, reporters().shaderCreated);
             }},
            {SHADER_MANAGER, "rename", &ShaderManagerWrapper::rename,
             [](const FunctionParameters& args) { reportRenamed(args, reporters().shaderRenamed); }},
            {SHADER_MANAGER, "erase", &ShaderManagerWrapper::erase,
             [](const FunctionParameters& args) { reportNamed(args, reporters().shaderErased); }},
            {TEXTURE_MANAGER, "createOrRetrieve", &TextureManagerWrapper::createOrRetrieve,
             [](const FunctionParameters& args) {
                 reportCreated<qvGraphics::TextureManager>(args, reporters().textureCreated);
             }},
            {TEXTURE_MANAGER, "rename", &TextureManagerWrapper::rename,
             [](const FunctionParameters& args) { reportRenamed(args, reporters().textureRenamed); }},
            {TEXTURE_MANAGER, "erase", &TextureManagerWrapper::erase,
             [](const FunctionParameters& args) { reportNamed(args, reporters().textureErased); }},
            {TEXTURE_UTILS, "computeIrradianceSH", &TextureUtilsWrapper::computeIrradianceSH,
             [](const FunctionParameters& args) {
                 // The destination is the second argument; with fewer than two arguments it is
                 // null and nothing is reported.
                 auto* destination = args.getSize() > 1 ? static_cast<qvGraphics::Texture*>(args[1]._object) : nullptr;
                 if (reporters().irradianceComputed && destination != nullptr)
                     reporters().irradianceComputed(destination);
             }},
        };
    }

    EditorScriptReporters& EditorScriptReporters::get()
    {
        // Built on the first call and shared by every caller afterwards, so a reporter set through
        // one reference is seen through all.
        static EditorScriptReporters table;
        return table;
    }

    bool installEditorScriptFunctions()
    {
        qvScripts::Environment* environment = qvCalverin::ScriptsEngine::getLuaScriptEnvironment();
        // Runs parallel to REPLACEMENTS: entry i here is the function that row i replaces.
        qvScripts::Function* functions[std::size(REPLACEMENTS)] = {};
        // Every function is found before any is replaced: a half-installed set would report some changes only.
        for (size_t i = 0; i < std::size(REPLACEMENTS); ++i)
        {
            qvScripts::UserType* type = environment->getUserType(scriptName(REPLACEMENTS[i].userType));
            functions[i] = type != nullptr ? type->getStaticFunction(REPLACEMENTS[i].function) : nullptr;
            if (functions[i] == nullptr)
                return false;
        }
        for (size_t i = 0; i < std::size(REPLACEMENTS); ++i)
        {
            const Replacement& replacement = REPLACEMENTS[i];
            // The row is captured by value. It calls the binding from the table, not whatever the
            // function held before, so installing twice does not stack reports.
            functions[i]->setFunction([replacement](const FunctionParameters& args) {
                FunctionParameter result = replacement.binding(args);
                // Has to follow the binding: run earlier, reportCreated would look for a new
                // object before it exists and stay silent. The script still receives the binding's
                // own result.
                replacement.report(args);
                return result;
            });
        }
        return true;
    }
}
