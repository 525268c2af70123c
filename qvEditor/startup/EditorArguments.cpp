/*
 * Walks the argument list once, left to right, putting the chosen rendering API into the caller's
 * configuration and the project path into the caller's string. API names are looked up in a small
 * fixed table. The first argument that does not fit ends the walk with a message in the error
 * string and false.
 */
#include <qvEditor/startup/EditorArguments.h>

namespace qvEditor
{
    namespace
    {
        struct ApiName
        {
            const char* name;
            qvGraphics::RENDERING_API api;
        };

        constexpr ApiName API_NAMES[] = {
            {"auto", qvGraphics::AUTOMATIC},
            {"d3d11", qvGraphics::D3D11},
            {"d3d12", qvGraphics::D3D12},
            {"gles", qvGraphics::GLES},
        };
    }

    bool parseEditorArguments(const std::vector<std::string>& arguments, qvCalverin::Configuration& configuration,
                              std::string& project, std::string& error)
    {
        bool apiGiven = false;
        project.clear();
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            // The project comes last: nothing may follow it, and no option is one.
            if (i + 1 == arguments.size() && !arguments[i].empty() && arguments[i][0] != '-')
            {
                project = arguments[i];
                break;
            }
            // A second --api ends here as well, and so does a project that is not last: in
            // {"a.qvs", "--api", "gles"} the first entry is refused.
            if (arguments[i] != "--api" || apiGiven)
            {
                error = "Unexpected argument '" + arguments[i] +
                        "'. Usage: qvEditor.exe [--api auto|d3d11|d3d12|gles] [project]";
                return false;
            }
            if (i + 1 == arguments.size())
            {
                error = "--api needs one of auto, d3d11, d3d12, gles.";
                return false;
            }
            // Steps over the value too, so {"--api", "d3d12", "x"} goes on at index 2, the
            // project. The check above keeps this index in range.
            const std::string& name = arguments[++i];
            const ApiName* found = nullptr;
            for (const ApiName& entry : API_NAMES)
                if (name == entry.name)
                    found = &entry;
            if (found == nullptr)
            {
                error = "Unknown API '" + name + "': expected auto, d3d11, d3d12 or gles.";
                return false;
            }
            // Takes effect at once: if a later argument is refused, the configuration keeps this
            // API.
            configuration.setWantedApi(found->api);
            apiGiven = true;
        }
        return true;
    }
}
