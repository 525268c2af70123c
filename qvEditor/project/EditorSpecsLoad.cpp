/*
 * Applies the editor's own file of a project once its resources are loaded. The file is parsed
 * into a tree whose "compositors" object is shared out among the open views and whose
 * "renderingScript" string selects a script. Compositor changes are posted as engine messages,
 * while the rendering script is set at once and the UI is then told its name. The script is looked
 * up by name, so the project's scripts must be loaded before this runs.
 */
#include <qvEditor/project/LoadProjectMessage.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/project/ProjectPaths.h>
#include <qvEditor/scripts/ScriptMessages.h>
#include <qvEditor/viewport/EngineWindowChangeCompositorMessage.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/ScriptManager.h>

#include <vector>

namespace qvEditor
{
    namespace
    {
        void showSpecCompositor(const EngineWindowEngineData& record, qvExport::Node* value)
        {
            // Anything but a string is passed over without a log line, and the view keeps what it
            // shows.
            if (value == nullptr || value->getNodeNature() != qvExport::NODE_NATURE_VALUE ||
                value->getNodeValueType() != qvExport::NODE_VALUE_TYPE_STRING)
                return;
            MessageOrchestrator::getInstance()->postToEngine(
                new EngineWindowChangeCompositorMessage(record.renderWindow, value->getValueAsString(), record.windowName));
        }

        // Each view takes the member of its own name; the members whose names no view has go to the views
        // no member names, in order. A member that is no string passes with its view, which keeps its
        // compositor.
        void applySpecCompositors(qvExport::Node* compositors)
        {
            // Both lists point into the tracker's records and the parsed tree, so they serve
            // within this call alone.
            std::vector<const EngineWindowEngineData*> unnamedViews;
            std::vector<qvExport::Node*> unmatchedMembers;
            const EngineWindowEngineDataTracker::Records& records = EngineWindowEngineDataTracker::getInstance()->getRecords();
            std::vector<bool> memberMatched(compositors->getMemberCount(), false);
            for (const auto& entry : records)
            {
                const EngineWindowEngineData& record = *entry.second;
                bool named = false;
                // A member is given out once: of two views with the same name, the second takes
                // another member of that name or, if there is none, counts as unnamed.
                for (unsigned int i = 0; i < compositors->getMemberCount() && !named; ++i)
                    if (!memberMatched[i] && compositors->getMemberKey(i) == qvMemory::StringView(record.windowName))
                    {
                        // Marked before the value is looked at, so a member that is no string
                        // still uses up itself and its view.
                        memberMatched[i] = named = true;
                        showSpecCompositor(record, compositors->getMemberValue(i));
                    }
                if (!named)
                    unnamedViews.push_back(&record);
            }
            for (unsigned int i = 0; i < compositors->getMemberCount(); ++i)
                if (!memberMatched[i])
                    unmatchedMembers.push_back(compositors->getMemberValue(i));
            // Pairs what is left by position and stops at the shorter list. With views A, B, C in
            // that order and members "B" and "X", B takes its own member, A takes "X" and C keeps
            // its compositor; members beyond the last view are dropped.
            for (size_t i = 0; i < unnamedViews.size() && i < unmatchedMembers.size(); ++i)
                showSpecCompositor(*unnamedViews[i], unmatchedMembers[i]);
        }

        void applySpecRenderingScript(const qvMemory::StringView& name)
        {
            // An unknown name gives null, which is set all the same: a rendering script from
            // before the load does not stay in place. The UI is sent "-" for no script, so its
            // display follows the engine in both cases.
            qvScripts::Script* script = qvScripts::ScriptManager::getInstance()->get(name);
            EngineHandler::getInstance()->setRenderingScript(script);
            if (script == nullptr)
                postLogLine(qvMemory::String("The project's rendering script '") + name +
                            "' is not a loaded script: no rendering script is set.");
            MessageOrchestrator::getInstance()->postToUi(
                new SetRenderingScriptMessage(script != nullptr ? name : qvMemory::StringView("-")));
        }
    }

    namespace ProjectLoadInternals
    {
        void loadEditorSpecs(const qvMemory::StringView& projectPath)
        {
            const qvMemory::String file = ProjectPaths::editorSpecsFile(projectPath);
            qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
            const qvMemory::Buffer bytes = resources->loadFileIntoMemory(resources->getAbsoluteFromWorkingDir(file), false);
            // A missing file and an empty one look alike here: both mean the project has no editor
            // specs, which is no error and is not logged.
            if (bytes.getSize() == 0)
                return;
            const qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(
                qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
            // A file that does not parse is logged and otherwise ignored; the resources loaded
            // before it stay.
            if (parsed.failed || parsed.root.get() == nullptr)
            {
                postLogLine(qvMemory::String("Found an editor specific data file to load as ") + file +
                            " but a parsing error occurred. See below :\n" + parsed.message);
                return;
            }
            qvExport::Node* root = parsed.root.get();
            // The two members are independent: when one is not found, what it would have set is
            // left as it was and the other is still applied.
            if (qvExport::Node* compositors = root->getMemberValue("compositors", qvExport::NODE_NATURE_OBJECT))
                applySpecCompositors(compositors);
            if (qvExport::Node* script = root->getMemberValue("renderingScript", qvExport::NODE_VALUE_TYPE_STRING))
                applySpecRenderingScript(script->getValueAsString());
        }
    }
}
