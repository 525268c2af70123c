#include <qvEditor/startup/EditorArguments.h>

#include <gtest/gtest.h>

namespace
{
    TEST(EditorArguments, TheApiOptionAloneIsAccepted)
    {
        const struct
        {
            std::vector<std::string> arguments;
            bool accepted;
            qvGraphics::RENDERING_API api;
            const char* error;
        } cases[] = {
            {{}, true, qvGraphics::AUTOMATIC, ""},
            {{"--api", "d3d11"}, true, qvGraphics::D3D11, ""},
            {{"--api", "d3d12"}, true, qvGraphics::D3D12, ""},
            {{"--api", "gles"}, true, qvGraphics::GLES, ""},
            {{"--api", "auto"}, true, qvGraphics::AUTOMATIC, ""},
            {{"--api"}, false, qvGraphics::AUTOMATIC, "--api needs one of auto, d3d11, d3d12, gles."},
            {{"--api", "D3D11"}, false, qvGraphics::AUTOMATIC, "Unknown API 'D3D11': expected auto, d3d11, d3d12 or gles."},
            {{"--api", "gles", "--api", "d3d11"}, false, qvGraphics::GLES,
             "Unexpected argument '--api'. Usage: qvEditor.exe [--api auto|d3d11|d3d12|gles]"},
            {{"project.qvs"}, false, qvGraphics::AUTOMATIC,
             "Unexpected argument 'project.qvs'. Usage: qvEditor.exe [--api auto|d3d11|d3d12|gles]"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::PrintToString(c.arguments));
            qvCalverin::Configuration configuration;
            std::string error;
            EXPECT_EQ(qvEditor::parseEditorArguments(c.arguments, configuration, error), c.accepted);
            EXPECT_EQ(configuration.getWantedApi(), c.api);
            EXPECT_EQ(error, c.error);
        }
    }
}
