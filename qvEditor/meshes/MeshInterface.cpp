/*
 * Builds the mesh panel from text templates and ties its buttons, combos and preview to their
 * callbacks. Building loads the stats group, then the preview window, then the framed main window.
 * Binding finds the parts again by name, the root's name followed by a suffix, so the names in the
 * templates and the suffixes used here must agree. The handlers keep a copy of the root name and
 * look the selection up when they run, so they hold no mesh record between events. The creation
 * window and its source explorer are reached by fixed names instead, independent of any panel
 * root.
 */
#include <qvEditor/meshes/MeshInterface.h>

#include <qvEditor/resourcePanels/DeclarationExtension.h>
#include <qvEditor/materials/MaterialInterface.h>
#include <qvEditor/meshes/MeshDeclarationMessages.h>
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>
#include <qvEditor/resourcePanels/PanelControls.h>
#include <qvEditor/resourcePanels/PanelFrameTemplate.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>
#include <qvEditor/resourcePanels/PreviewWindowRelease.h>

#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/InputEvents.h>

namespace qvEditor
{
    namespace
    {
        using Callbacks = MeshInterfaceCallbacks;

        // The naming group's edit and button, disabled until a mesh is shown.
        constexpr const char* MESH_NAMING_KEYS = R"(, "maxSize": {"y": 24}, "enabled": false)";
        // Starts with a comma, like the keys above, because it is spliced in after keys the object
        // already has.
        constexpr const char* MESH_SAVE_KEYS = R"(, "enabled": false)";

        // One grid cell, which refers to its control by name only. The fragment ends with a comma
        // so that cells can be joined by plain appending, and "$basename$" is left for the
        // template expansion to replace.
        std::string meshStatCell(unsigned int column, unsigned int row, const std::string& name)
        {
            return "\n            {\"x\": " + std::to_string(column) + ", \"y\": " + std::to_string(row) +
                   ", \"width\": 1, \"height\": 1, \"name\": \"$basename$" + name + "\"},";
        }

        // The control for such a cell; the two meet through the name, so both must come from the
        // same suffix. The arguments go into the text unescaped: a quote or a backslash in a
        // caption would break the template.
        std::string meshStatStatic(const std::string& name, const char* label, const char* alignment)
        {
            return "\n        {\"name\": \"$basename$" + name + "\", \"type\": \"STATIC\", \"label\": \"" + label +
                   "\", \"alignHorizontal\": \"" + alignment + "\", \"maxSize\": {\"y\": 24}},";
        }

        // The stats group follows MESH_STAT_ROWS alone: a row added there gets its controls and
        // cells here, but its value stays "-" until the refresh code writes to the same suffix.
        qvWinUi::Component* loadMeshStatsGroup(const std::string& rootName)
        {
            std::string children;
            std::string cells;
            for (const MeshStatRow& stat : MESH_STAT_ROWS)
            {
                // The row {"_VBUFFER_SIZE", "Buffer Size :", 3, 1} gives the caption
                // "$basename$_VBUFFER_SIZE_LABEL" at x 3, y 1 and the value
                // "$basename$_VBUFFER_SIZE" at x 4, y 1. The value takes the column right of its
                // caption, so the table must leave that column free.
                const std::string caption = std::string(stat.suffix) + "_LABEL";
                children += meshStatStatic(caption, stat.caption, "TOP_LEFT") + meshStatStatic(stat.suffix, "-", "BOTTOM_RIGHT");
                cells += meshStatCell(stat.column, stat.row, caption) + meshStatCell(stat.column + 1, stat.row, stat.suffix);
            }
            // The inserted children and cells still contain "$basename$", so its replacement has
            // to reach them too; otherwise findPanelPart would not find the values by root name
            // and suffix.
            return loadPanelTemplate(expandPanelTemplate(
                MeshInterfaceCreator::STATS_GROUP_TEMPLATE,
                {{"$statChildren$", children}, {"$statCells$", cells}, {"$basename$", rootName}}));
        }

        // On the completed click: a modal dialog or pop-up opened from the press, while the button holds the
        // mouse capture, would leave the capture to the button after it ends.
        void onMeshButtonClick(const qvMemory::String& rootName, const char* suffix,
                               bool (*action)(qvWinUi::Button*, const qvMemory::StringView&))
        {
            // A missing button is skipped and the other bindings go on. The lambda copies the root
            // name because it runs after this call has returned, and it drops the action's result.
            if (auto* button = findPanelPart<qvWinUi::Button>(rootName, suffix))
                button->setButtonClickCallback([rootName, action](qvWinUi::Button* pressed) { action(pressed, rootName); });
        }

        // The entry's record, only while the list shows a mesh: once the mesh is gone its records are too.
        template <class Record>
        void onMeshComboSelection(const qvMemory::String& rootName, const char* suffix,
                                  void (*show)(Record*, const qvMemory::StringView&))
        {
            if (auto* combo = findPanelPart<qvWinUi::ComboBox>(rootName, suffix))
                combo->setSelectionCallback([rootName, show](qvWinUi::ComboBox* changed) {
                    qvWinUi::ComboBox::Entry* entry = changed->getCurrentSelection();
                    // The attached pointer is cast without a check, so Record must be the type
                    // fillMeshCombo attached to this combo's entries: MeshBufferUiData for
                    // "_VBUFFER_COMBO", MeshAttributeUiData for "_ATTRIBUTE_COMBO".
                    if (findPanelSelection(rootName) != nullptr && entry != nullptr)
                        show(static_cast<Record*>(entry->getAttachedData()), rootName);
                });
        }

        qvWinUi::FileExplorer* meshExplorer(const char* name)
        {
            // Repeated calls with one name give the same explorer. The cast holds only while that
            // name is used for a file explorer and nothing else.
            return static_cast<qvWinUi::FileExplorer*>(uiComponents()->createOrRetrieve(name, qvWinUi::FILE_EXPLORER));
        }
    }

    MeshInterface::~MeshInterface()
    {
        qvWinUi::Component* root = getRoot();
        // Without a root there is no name to search by, and a null window is handed on.
        releasePreviewWindow(root != nullptr ? findPanelPart<qvWinUi::Window>(root->getComponentName(), "_PREVIEW") : nullptr);
    }

    void MeshInterface::registerCreator() { MeshInterfaceCreator::registerPanel<MeshInterface>(); }

    qvWinUi::Component* MeshPanel::buildComponents(const std::string& rootName)
    {
        return MeshInterfaceCreatorInternals::buildFromTemplates(qvMemory::String(rootName.c_str()));
    }

    void MeshPanel::bindFields(const qvMemory::String& rootName)
    {
        // The creation window comes as a modal pop-up, so on the completed click: the common binding of "+"
        // to the press is replaced.
        if (auto* add = findPanelPart<qvWinUi::Button>(rootName, "_ADD"))
        {
            add->setClickCallback({});
            add->setButtonClickCallback([](qvWinUi::Button* pressed) { Callbacks::onAddButton(pressed); });
        }
        onMeshButtonClick(rootName, "_LOAD", &Callbacks::onLoadButton);
        onMeshButtonClick(rootName, "_ATTRIBUTE_GENERATE", &Callbacks::onAttributeGenerateButton);
        onMeshComboSelection<MeshBufferUiData>(rootName, "_VBUFFER_COMBO", &Callbacks::showVertexBuffer);
        onMeshComboSelection<MeshAttributeUiData>(rootName, "_ATTRIBUTE_COMBO", &Callbacks::showAttribute);
        auto* preview = findPanelPart<qvWinUi::Window>(rootName, "_PREVIEW");
        // Tested after the buttons and combos are bound, so a panel without a preview window still
        // has those working.
        if (preview == nullptr)
            return;
        // The material panel's drag serves this preview too.
        preview->setClickCallback([rootName](qvWinUi::Component* window, const qvWinUi::ClickEventData& click) {
            MaterialInterfaceCallbacks::onPreviewClick(static_cast<qvWinUi::Window*>(window), click, rootName);
        });
        preview->setWheelCallback([rootName](qvWinUi::Component* window, const qvWinUi::WheelEventData& wheel) {
            Callbacks::onPreviewWheel(static_cast<qvWinUi::Window*>(window), wheel, rootName);
        });
    }

    void MeshPanel::refresh(MeshUiData* shown, const qvMemory::StringView& rootName)
    {
        Callbacks::refreshDisplay(shown, rootName);
    }

    Message* MeshPanel::saveRequest(const qvMemory::StringView& name, MeshUiData*, const qvMemory::StringView& path)
    {
        // The message takes the name and the path but not the shown record, so it does not depend
        // on that record staying alive.
        return new SaveMeshDeclMessage(name, withDeclarationExtension(path, ".qvme"));
    }

    void MeshPanel::createCommonExtras()
    {
        qvWinUi::Component* creation = CreationWindow<MeshKind>::get("EDITOR_VALIDATION_");
        qvWinUi::FileExplorer* sources = meshExplorer(Callbacks::SOURCE_EXPLORER);
        // The filters double as the mark of a finished setup: the explorer is shared by name, and
        // without this test a second call would list "obj" and "glb" twice.
        if (sources->getFilterCount() == 0)
        {
            sources->setParentComponent(creation, true);
            sources->addFilter("Obj files", "obj");
            sources->addFilter("Glb files", "glb");
            sources->setFollowSelfDir(true);
            // The starting directory is set only when a resource manager already exists; asking
            // for one here does not create it.
            if (qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstanceIfExisting())
                sources->setCurrentDir(resources->getWorkingPathAbsolute());
        }
        // An empty path closes the window as well.
        bindClick(CreationWindow<MeshKind>::get("EDITOR_VALIDATION_LOAD_"), [] { Callbacks::onLoadDeclButton(); });
        // Enter in the path edit takes the same route as the load button, so both treat an empty
        // path alike.
        bindEnter(CreationWindow<MeshKind>::get("EDITOR_VALIDATION_LOAD_EDIT_"), [] { Callbacks::onLoadDeclButton(); });
    }

    qvWinUi::Component* MeshInterfaceCreatorInternals::buildFromTemplates(const qvMemory::String& rootName)
    {
        const std::string root(rootName.getData(), rootName.getSize());
        // A failure of either part ends the build before the main window is loaded, and the caller
        // gets null.
        if (loadMeshStatsGroup(root) == nullptr ||
            loadPanelTemplate(expandPanelTemplate(MeshInterfaceCreator::PREVIEW_TEMPLATE, {{"$basename$", root}})) == nullptr)
            return nullptr;
        // The naming and save keys make those controls start disabled, as no mesh is selected in a
        // new panel.
        qvWinUi::Component* main = loadFramedPanel(MeshInterfaceCreator::MAIN_TEMPLATE, root, MeshKind::ROW,
                                                   PanelFrameKeys{"", MESH_NAMING_KEYS, MESH_SAVE_KEYS, true});
        // The delete button gets no such key from here, so it is disabled by hand. refreshDisplay
        // later switches it together with the other mesh controls.
        setEnabled(findPanelPart(rootName, "_DEL"), false);
        return main;
    }

    void MeshInterfaceCreatorInternals::bindCallbacks(const qvMemory::String& rootName)
    {
        // Nothing specific to the mesh is added at this point; its own bindings are in
        // MeshPanel::bindFields.
        MeshInterfaceCreator::bindCallbacks(rootName);
    }
}
