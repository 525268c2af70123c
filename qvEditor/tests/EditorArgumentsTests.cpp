/*
 * Runs a table of command lines through parseEditorArguments and compares its return value, the
 * API left in the configuration and the error text. Rows get fresh outputs, so none depends on
 * another. Rejected rows matter as much as accepted ones, because they fix the exact wording shown
 * to the user.
 */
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
            // Checked on rejected rows too: in the repeated --api row the first option has already
            // been applied when the second is refused, so GLES stays.
            qvGraphics::RENDERING_API api;
            const char* error;
            // The default lets rows without a project leave the member out.
            const char* project = "";
        } cases[] = {
            {{}, true, qvGraphics::AUTOMATIC, ""},
            {{"--api", "d3d11"}, true, qvGraphics::D3D11, ""},
            {{"--api", "d3d12"}, true, qvGraphics::D3D12, ""},
            {{"--api", "gles"}, true, qvGraphics::GLES, ""},
            {{"--api", "auto"}, true, qvGraphics::AUTOMATIC, ""},
            {{"--api"}, false, qvGraphics::AUTOMATIC, "--api needs one of auto, d3d11, d3d12, gles."},
            {{"--api", "D3D11"}, false, qvGraphics::AUTOMATIC, "Unknown API 'D3D11': expected auto, d3d11, d3d12 or gles."},
            {{"--api", "gles", "--api", "d3d11"}, false, qvGraphics::GLES,
             "Unexpected argument '--api'. Usage: qvEditor.exe [--api auto|d3d11|d3d12|gles] [project]"},
            {{"project.qvs"}, true, qvGraphics::AUTOMATIC, "", "project.qvs"},
            {{"--api", "gles", "my folder/p.qvs"}, true, qvGraphics::GLES, "", "my folder/p.qvs"},
            // Only the last argument is a project, and never an option.
            {{"a.qvs", "b.qvs"}, false, qvGraphics::AUTOMATIC,
             "Unexpected argument 'a.qvs'. Usage: qvEditor.exe [--api auto|d3d11|d3d12|gles] [project]"},
            {{"a.qvs", "--api", "gles"}, false, qvGraphics::AUTOMATIC,
             "Unexpected argument 'a.qvs'. Usage: qvEditor.exe [--api auto|d3d11|d3d12|gles] [project]"},
            {{"--screenshot"}, false, qvGraphics::AUTOMATIC,
             "Unexpected argument '--screenshot'. Usage: qvEditor.exe [--api auto|d3d11|d3d12|gles] [project]"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::PrintToString(c.arguments));
            qvCalverin::Configuration configuration;
            // Prefilled so that an accepted command line without a project must clear it.
            std::string project = "left over";
            std::string error;
            EXPECT_EQ(qvEditor::parseEditorArguments(c.arguments, configuration, project, error), c.accepted);
            EXPECT_EQ(configuration.getWantedApi(), c.api);
            EXPECT_EQ(error, c.error);
            // After a rejection the project string is left unspecified.
            if (c.accepted)
            {
                EXPECT_EQ(project, c.project);
            }
        }
    }
}
