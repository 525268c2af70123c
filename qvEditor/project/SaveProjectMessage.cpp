/*
 * Writes a project to disk in steps whose order matters. Program sources go out first, because a
 * program exported whole takes its new folder as resource path, and the engine's saver, which runs
 * next, writes the declarations that name it. The editor-specs file comes last. A failed step does
 * not stop the later ones: each returns a flag, and the combined result decides the closing log
 * line and whether a project that loaded incomplete counts as complete again. Such a project first
 * makes a round trip through a question on the UI side.
 */
#include <qvEditor/project/SaveProjectMessage.h>

#include <qvEditor/core/EngineHandler.h>
#include <qvEditor/core/LogMessage.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/panels/EditorPopups.h>
#include <qvEditor/project/EditorSaveResourceDeclAugmentCallback.h>
#include <qvEditor/project/IncompleteProjects.h>
#include <qvEditor/project/ProjectPaths.h>
#include <qvEditor/shaderPrograms/ShaderProgramStages.h>
#include <qvEditor/viewport/EngineWindowEngineData.h>

#include <QuenvarCalverin/ProjectLoader.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/Script.h>

#include <cctype>
#include <string>

namespace qvEditor
{
    namespace
    {
        // The stage as the export's failure line names it: its tab's label in lower case.
        std::string exportedStageWord(const ShaderProgramStageRow& stage)
        {
            std::string word(stage.tabLabel);
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which a plain char can hold.
            for (char& c : word)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return word;
        }

        bool hasStageSource(const qvGraphics::ProgramSourcesHolder& sources)
        {
            // Each row's text is a pointer to a member function of the sources holder, so this
            // table alone decides which stages exist, here and in exportProgram. One non-empty
            // stage is enough.
            for (const ShaderProgramStageRow& stage : SHADER_PROGRAM_STAGES)
                if (!(sources.*stage.text)().empty())
                    return true;
            return false;
        }

        bool writeWholeFile(const qvMemory::StringView& path, const qvMemory::StringView& text)
        {
            // The view is built from a mutable pointer, hence the const_cast. The size is passed
            // along, so the text needs no terminator and is written at its exact length.
            const qvMemory::BufferView<unsigned char> bytes(
                reinterpret_cast<unsigned char*>(const_cast<char*>(text.getData())), text.getSize());
            return qvResources::ResourceManager::getInstance()->saveFileToDisk(path, bytes, true);
        }

        // What a text-mode write gives on this platform.
        qvMemory::String withPlatformLineEnds(const qvMemory::StringView& text)
        {
#ifdef _WIN32
            // Each '\n' gains a '\r' before it, so the three characters "a\nb" become four. Only
            // the editor-specs text passes through here; stage sources go straight to
            // writeWholeFile and keep their bytes.
            std::string written;
            for (size_t i = 0; i < text.getSize(); ++i)
            {
                if (text[i] == '\n')
                    written += '\r';
                written += text[i];
            }
            return qvMemory::String(written.data(), written.size());
#else
            return qvMemory::String(text);
#endif
        }

        qvMemory::String withForwardSlashes(const qvMemory::StringView& path)
        {
            // The slashes are changed in a copy, so the caller's path keeps its own separators.
            qvMemory::String result(path);
            for (size_t i = 0; i < result.getSize(); ++i)
                if (result.getData()[i] == '\\')
                    result.getData()[i] = '/';
            return result;
        }

        // The program names its exported folder only once every stage file is there: a failed write leaves
        // it held in memory, so that the next save writes the files again. False after a failed write.
        bool exportProgram(qvGraphics::Program* program, const qvMemory::String& root, const qvMemory::String& folder)
        {
            // The root is the absolute place to write to, while the folder is the same place
            // relative to the working folder. Both are needed: files are written through the first
            // and the program is given the second.
            const qvMemory::String name(program->getResourceName());
            const qvMemory::String programFolder = root + name + "/";
            qvResources::ResourceManager::getInstance()->checkFolderExists(programFolder);
            const qvGraphics::ProgramSourcesHolder& sources = *program->getMemory();
            bool written = true;
            for (const ShaderProgramStageRow& stage : SHADER_PROGRAM_STAGES)
            {
                const qvMemory::StringView text = (sources.*stage.text)();
                if (text.empty())
                    continue;
                // A failed stage does not end the loop: the remaining stages are still tried, and
                // each failure gets its own log line.
                if (!writeWholeFile(programFolder + stage.exportedFile, text))
                {
                    postLogLine(qvMemory::String("Could not create ") + exportedStageWord(stage).c_str() +
                                " source file while trying to export sources for " + name + ".");
                    written = false;
                }
            }
            // Built from the relative folder, so the saved declaration does not depend on where
            // the working folder lies. With folder "projects\demo\" and a program named "Sky" the
            // path becomes "projects/demo/programs/Sky/".
            if (written)
                program->setResourcePath(withForwardSlashes(folder) + "programs/" + name + "/");
            return written;
        }
    }

    namespace
    {
        // The compositor the first view (by window name) shows, when the set saves it (not hidden).
        qvGraphics::Compositor* firstViewCompositor()
        {
            // Walks all records and keeps the smallest window name, so the result does not depend
            // on the order of the records. Names compare as text: "View10" comes before "View2".
            // Views showing no compositor are passed over, and null is returned when none shows
            // one.
            const EngineWindowEngineDataTracker::Records& records = EngineWindowEngineDataTracker::getInstance()->getRecords();
            const EngineWindowEngineData* first = nullptr;
            for (const auto& entry : records)
                if (entry.second->sourceCompositor != nullptr &&
                    (first == nullptr || std::string(entry.second->windowName.getData(), entry.second->windowName.getSize()) <
                                             std::string(first->windowName.getData(), first->windowName.getSize())))
                    first = entry.second.get();
            // Hidden is tested only after the first view is chosen: if that view shows a hidden
            // compositor, no other view is tried and the default stays as it is.
            if (first == nullptr || first->sourceCompositor->getHidden())
                return nullptr;
            return first->sourceCompositor;
        }

        // While the set is written its default compositor is the first view's: a program that reads only the
        // set (the render command) draws what the editor shows. The editor's own default comes back after.
        class ViewCompositorAsDefault
        {
        public:
            ViewCompositorAsDefault()
            {
                qvGraphics::CompositorManager* compositors = qvGraphics::CompositorManager::getInstance();
                // The previous default is read before it is replaced, since the destructor puts it
                // back. Without a previous default, none is set.
                m_previous = compositors->getDefaultCompositor();
                if (qvGraphics::Compositor* shown = firstViewCompositor())
                    if (m_previous != nullptr)
                        compositors->setDefaultCompositor(shown);
            }
            ~ViewCompositorAsDefault() { qvGraphics::CompositorManager::getInstance()->setDefaultCompositor(m_previous); }
            // A copy would restore the default a second time, possibly after someone else had
            // changed it, so copying is forbidden.
            ViewCompositorAsDefault(const ViewCompositorAsDefault&) = delete;
            ViewCompositorAsDefault& operator=(const ViewCompositorAsDefault&) = delete;

        private:
            qvGraphics::Compositor* m_previous = nullptr;
        };
    }

    namespace ProjectSaveInternals
    {
        bool exportProgramSources(const qvMemory::StringView& projectPath)
        {
            bool exported = true;
            const qvMemory::String folder = ProjectPaths::projectFolder(projectPath);
            const qvMemory::String root =
                qvResources::ResourceManager::getInstance()->getAbsoluteFromWorkingDir(folder) + "programs/";
            bool rootMade = false;
            qvGraphics::ProgramManager* programs = qvGraphics::ProgramManager::getInstance();
            for (unsigned int i = 0; qvGraphics::Program* program = programs->getByIndex(i); ++i)
            {
                // Skipped without a word: hidden programs, those not held in memory, and those
                // whose stages are all empty. None of them counts as a failure.
                if (program->getHidden() || !program->isFromMemory() || program->getMemory() == nullptr ||
                    !hasStageSource(*program->getMemory()))
                    continue;
                // Its declaration keeps naming its sources as they are, and nothing lands outside "programs/".
                if (!ProjectPaths::isProgramFolderName(program->getResourceName()))
                {
                    postLogLine(qvMemory::String("The sources of program '") + program->getResourceName() +
                                "' are not exported: its name cannot be a folder name.");
                    // The result is left untouched, so a program with such a name gets its log
                    // line but does not make the save count as incomplete.
                    continue;
                }
                // The "programs/" folder is made at the first program that needs it, so a project
                // with nothing to export gets no empty folder.
                if (!rootMade)
                {
                    qvResources::ResourceManager::getInstance()->checkFolderExists(root);
                    rootMade = true;
                }
                // The call stands left of && so that it runs even after an earlier program failed;
                // the other way round, one failure would skip all later programs.
                exported = exportProgram(program, root, folder) && exported;
            }
            return exported;
        }

        bool saveEditorSpecs(const qvMemory::StringView& projectPath)
        {
            qvExport::Node tree;
            const EngineWindowEngineDataTracker::Records& records = EngineWindowEngineDataTracker::getInstance()->getRecords();
            // With no view recorded, the "compositors" member is left out altogether, unlike the
            // case below where views exist but show nothing.
            if (!records.empty())
            {
                qvExport::Node* compositors = tree.addMember("compositors");
                // An object even when no view shows a compositor: adding and deleting a member leaves one.
                compositors->addMember("_");
                compositors->deleteMember("_");
                for (const auto& entry : records)
                    if (entry.second->sourceCompositor != nullptr)
                        compositors->addMember(entry.second->windowName)
                            ->setAsString(entry.second->sourceCompositor->getResourceName());
            }
            // The member is present only when a rendering script is set.
            if (qvScripts::Script* script = EngineHandler::getInstance()->getRenderingScript())
                tree.addMember("renderingScript")->setAsString(script->getName());

            const qvMemory::String text = qvExport::JsonExporter::exportTreeIntoString(&tree);
            const qvMemory::String file = qvResources::ResourceManager::getInstance()->getAbsoluteFromWorkingDir(
                ProjectPaths::editorSpecsFile(projectPath));
            if (writeWholeFile(file, withPlatformLineEnds(text)))
                return true;
            postLogLine(qvMemory::String("Error while exporting editor specific data. File ") + file +
                        " could not be opened.");
            return false;
        }
    }

    void SaveProjectMessage::executeForEngine()
    {
        // Returns before anything is written. A yes posts a second message with the consent flag
        // set, which passes this test and does the save.
        if (!m_consented && IncompleteProjects::isIncomplete(m_path))
        {
            MessageOrchestrator::getInstance()->postToUi(new ConfirmIncompleteSaveMessage(m_path));
            return;
        }
        // Both queries keep a pointer to this local, so it must outlive the save call below.
        EditorSaveResourceDeclAugmentCallback hook;
        qvGraphics::ResourceSetSaveQuery setQuery;
        setQuery.setAugmentCallback(&hook);
        // The project's folder first: the program sources go into it.
        const qvMemory::String folder = ProjectPaths::projectFolder(m_path);
        qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
        // An empty folder means the project lies directly in the working folder, and there is
        // nothing to make.
        if (!folder.empty() && !resources->checkFileExists(resources->getAbsoluteFromWorkingDir(folder)))
            resources->checkFolderExists(resources->getAbsoluteFromWorkingDir(m_path));
        bool saved = ProjectSaveInternals::exportProgramSources(m_path);

        qvCalverin::ProjectSaveQuery query;
        query._filePath = m_path;
        query._augmentCallback = &hook;
        query._resourceSetQuery = setQuery;
        {
            // The block limits how long the view's compositor stands in as default: the editor's
            // own is back before the specs are written. The save is called before && so that a
            // failed source export does not prevent it.
            const ViewCompositorAsDefault shownCompositor;
            saved = qvCalverin::ProjectLoader::save(query) && saved;
        }
        saved = ProjectSaveInternals::saveEditorSpecs(m_path) && saved;
        // Only a consented save that wrote everything clears the incomplete mark; after a partial
        // one the mark is left alone.
        if (!saved)
            postLogLine(qvMemory::String("Could not save project '") + m_path +
                        "' whole: the lines above name the files that could not be written.");
        else if (m_consented)
            IncompleteProjects::markComplete(m_path);
    }

    void ConfirmIncompleteSaveMessage::executeForUi()
    {
        qvWinUi::PopupYesNoDescriptor popup;
        popup.text = qvMemory::String("Project '") + m_path +
                     "' did not load whole: saving over it replaces what was not loaded. Save over it anyway ?";
        // The callback runs when the user answers, perhaps after this message is gone, so it holds
        // its own copy of the path instead of reaching through the message. Only a yes has a
        // callback, so any other answer posts nothing.
        const qvMemory::String path = m_path;
        popup.onYes = [path]() { MessageOrchestrator::getInstance()->postToEngine(new SaveProjectMessage(path, true)); };
        popup.flag = true;
        EditorPopups::showYesNo(qvWinUi::NotificationPositionDescriptor(), popup);
    }
}
