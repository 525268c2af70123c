/*
 * Turns the editor's JSON settings file into live windows, tabs, grids and containers at load, and
 * walks the same objects back into a node tree at save. Loading goes from bytes to parse, theme,
 * main window and then tabs, each tab's grid before its containers because a container's span is
 * checked against the grid's size. The small node helpers accept null, so a mistyped member falls
 * through as absent instead of ending the import. Nothing is kept here between calls: the state
 * lives in the toolkit's named components and the resource manager's working folder, and both
 * directions must agree on member names.
 */
#include <qvEditor/window/EditorConfig.h>

#include <qvEditor/containers/GridPlacement.h>
#include <qvEditor/containers/InterfaceContainer.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/panels/CommonWindowInit.h>
#include <qvEditor/panels/LeadingInteger.h>
#include <qvEditor/panels/PanelParts.h>
#include <qvEditor/window/EditorWindowNames.h>
#include <qvEditor/window/ProjectInterfaceCallbacks.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/ThemeManager.h>
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace qvEditor
{
    namespace
    {
        using qvExport::Node;

        // The side borders of a window; the toolkit names only the top one (with the caption).
        constexpr qvWinUi::BORDER_KIND BORDER_SIDE = qvWinUi::BORDER_KIND(1);
        // A red channel from this value on is a light theme.
        constexpr uint32_t LIGHT_THEME_RED = 100;

        // Null counts as not a string, and the three tests below treat null the same way, so the
        // result of member() can be passed in without a check of its own.
        bool isString(const Node* node)
        {
            return node != nullptr && node->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
                   node->getNodeValueType() == qvExport::NODE_VALUE_TYPE_STRING;
        }
        bool isNumber(const Node* node)
        {
            return node != nullptr && node->getNodeNature() == qvExport::NODE_NATURE_VALUE && node->isValueTypeNumber();
        }
        bool isObject(const Node* node) { return node != nullptr && node->getNodeNature() == qvExport::NODE_NATURE_OBJECT; }
        bool isArray(const Node* node) { return node != nullptr && node->getNodeNature() == qvExport::NODE_NATURE_ARRAY; }

        // A parent that is null or no object gives null, so lookups can be chained. With
        // "position": 5 in the file, asking it for "x" gives null, isNumber() answers false and x
        // keeps its default.
        Node* member(const Node* node, const char* name) { return isObject(node) ? node->getMemberValue(name) : nullptr; }

        std::string numberText(double value)
        {
            // The stream's default of six significant digits keeps a huge value short: 1e300 reads
            // "1e+300", where std::to_string would spell out some three hundred digits.
            std::ostringstream out;
            out << value;
            return out.str();
        }

        // One line per skipped number, naming the member, so that a hand-edited file shows what it lost.
        void reportSkipped(const std::string& where, const char* name, double value, const std::string& rule)
        {
            const std::string line = "Configuration " + where + " \"" + name + "\" = " + numberText(value) + " is not " +
                                     rule + ": skipped.";
            EditorLogger::getInstance()->log(qvMemory::StringView(line.data(), line.size()), "Editor");
        }

        // A float the toolkit can place: what a double of the file becomes without turning infinite.
        bool fitsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max()); }

        // Creates the window when it does not exist yet. A component of that name with another
        // type gives null, since the static_cast below checks nothing itself.
        qvWinUi::Window* mainWindow()
        {
            qvWinUi::Component* window = uiComponents()->createOrRetrieve(MAIN_WINDOW_NAME, qvWinUi::WINDOW);
            if (window == nullptr || window->getComponentType() != qvWinUi::WINDOW)
                return nullptr;
            return static_cast<qvWinUi::Window*>(window);
        }

        qvWinUi::TabWindow* tabWindow(bool create)
        {
            // The load passes true because it needs somewhere to put its tabs; the save passes
            // false, so writing the file does not bring an empty tab window into being.
            qvWinUi::Component* tabs = create ? uiComponents()->createOrRetrieve(TAB_WINDOW_NAME, qvWinUi::TAB_WIN)
                                              : uiComponents()->get(TAB_WINDOW_NAME);
            if (tabs == nullptr || tabs->getComponentType() != qvWinUi::TAB_WIN)
                return nullptr;
            return static_cast<qvWinUi::TabWindow*>(tabs);
        }

        // The second argument of setMaximized() selects fullscreen, as importMainWindow() uses it,
        // so this asks for the plain maximised state.
        void maximiseMainWindow()
        {
            if (qvWinUi::Window* window = mainWindow())
                window->setMaximized(true, false);
        }

        // The bytes that did not parse stay beside the file: the close writes a new one over it.
        void keepMalformed(const qvMemory::StringView& path, const qvMemory::Buffer& bytes,
                           const qvExport::ExporterLoadResult& parsed)
        {
            // The parser's message and report are logged before the copy is tried, so they are
            // there even when the copy fails. The copy takes the bytes as they were read;
            // "qvEditor_cfg.json" is kept as "qvEditor_cfg.json.bak".
            EditorLogger* logger = EditorLogger::getInstance();
            const qvMemory::String backup = qvMemory::String(path) + ".bak";
            logger->log(qvMemory::String("Could not parse the editor configuration file ") + path + " :", "Editor");
            logger->log(parsed.message, "Editor");
            logger->log(parsed.report, "Editor");
            const bool kept = qvResources::ResourceManager::getInstance()->saveFileToDisk(
                backup, qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), true);
            logger->log(kept ? qvMemory::String("It is kept as ") + backup + "; the editor starts with its default layout."
                             : qvMemory::String("It could not be kept as ") + backup +
                                   "; the editor starts with its default layout.",
                        "Editor");
        }

        // A map of track index to value ("pixelSizeRows" and its siblings).
        using TrackSetter = void (qvWinUi::GridLayout::*)(uint32_t, float);

        // A member's name is the track index and its value the size or weight: {"1": 2.5} under
        // "weightCols" calls setWeightCol(1, 2.5f). An unusable value is skipped alone, and tracks
        // the map does not name keep what the layout already has.
        void importTrackValues(const Node* map, const char* name, qvWinUi::GridLayout* layout, TrackSetter setter)
        {
            if (!isObject(map))
                return;
            for (unsigned int i = 0; i < map->getMemberCount(); ++i)
            {
                const Node* value = map->getMemberValue(i);
                if (!isNumber(value))
                    continue;
                const double number = value->getValueAsDouble();
                // Written as a negated test so that NaN, for which the comparison is false, is
                // refused along with the negatives. fitsFloat() then drops what would overflow the
                // cast: 1e39 is finite as a double but past the largest float, about 3.4e38.
                if (!(number >= 0.) || !fitsFloat(number))
                {
                    reportSkipped("grid", name, number, "a finite size or weight of at least 0");
                    continue;
                }
                // A name outside 32 bits becomes an index the layout refuses and reports.
                const int64_t index = parseLeadingInteger(map->getMemberKey(i));
                const uint32_t track = index >= 0 ? uint32_t(index) : std::numeric_limits<uint32_t>::max();
                (layout->*setter)(track, float(number));
            }
        }

        // Writes the kind of map that importTrackValues() reads. Three columns with the values 0,
        // 120.7 and 0 become {"1": 120} when asInteger is set; otherwise the entry keeps its
        // fraction.
        void exportTrackValues(Node* map, uint32_t count, float (qvWinUi::GridLayout::*getter)(uint32_t) const,
                               const qvWinUi::GridLayout* layout, bool asInteger)
        {
            // An empty map is still written: an object without members.
            map->addMember("-");
            map->deleteMember("-");
            for (uint32_t track = 0; track < count; ++track)
            {
                const float value = (layout->*getter)(track);
                // Tracks at zero are left out to keep the map to those that carry a value.
                // Infinity and NaN are left out because JSON has no notation for them.
                if (value == 0.f || !std::isfinite(value))
                    continue;
                const std::string name = std::to_string(track);
                Node* entry = map->addMember(qvMemory::StringView(name.data(), name.size()));
                // Truncated toward zero; no pixel size reaches the limit, which only keeps the cast defined.
                if (asInteger)
                    entry->setAsLong((long long)(std::trunc(std::min(double(value), 1e18))));
                else
                    entry->setAsFloat(value);
            }
        }

        // A grid size the file may ask for.
        bool readGridSize(const Node* grid, const char* name, uint32_t& size)
        {
            const Node* value = member(grid, name);
            if (!isNumber(value))
                return false;
            const double number = value->getValueAsDouble();
            // Fractions are cut, so the upper test is "below 65" rather than "up to 64": 64.9
            // gives 64, 65 is refused, and 0.5 is refused instead of becoming a grid without
            // tracks. NaN is refused as well. On refusal size is left untouched and the caller
            // skips its setter.
            if (!(number >= 1. && number < EditorConfig::MAX_GRID_TRACKS + 1.))
            {
                reportSkipped("grid", name, number, "a size from 1 to 64");
                return false;
            }
            size = uint32_t(number);
            return true;
        }

        // One coordinate of a container's span: its start inside the grid, its size at least one track and
        // not past the grid's end.
        bool readSpan(const Node* container, const char* startName, const char* sizeName, uint32_t count,
                      uint32_t& start, uint32_t& size)
        {
            // Both members are dereferenced without a test: importContainer() has made sure
            // beforehand that the four members are numbers.
            const double first = container->getMemberValue(startName)->getValueAsDouble();
            const double span = container->getMemberValue(sizeName)->getValueAsDouble();
            const std::string grid = "a track of a grid of " + std::to_string(count);
            // The range is tested before the cast, because converting a negative or too large
            // double to uint32_t is undefined. In a grid of 4 a start of 3.5 passes and is cut to
            // 3.
            if (!(first >= 0. && first < double(count)))
            {
                reportSkipped("container", startName, first, grid);
                return false;
            }
            start = uint32_t(first);
            // Measured from the start after it was cut. In a grid of 4 with start 2 the limit is
            // 3: a span of 2.9 passes and becomes 2, while 3 is refused because it would reach
            // past the last track.
            if (!(span >= 1. && span < double(count - start) + 1.))
            {
                reportSkipped("container", sizeName, span, "a span inside a grid of " + std::to_string(count));
                return false;
            }
            size = uint32_t(span);
            return true;
        }
    }

    void EditorConfig::load(const qvMemory::StringView& path)
    {
        const qvMemory::Buffer bytes = qvResources::ResourceManager::getInstance()->loadFileIntoMemory(path, true);
        // An empty file is treated like one that could not be read: no log line from here, no
        // backup, and the main window maximised.
        if (bytes.getSize() == 0)
        {
            maximiseMainWindow();
            return;
        }
        // The view borrows the buffer, so bytes has to stay alive through the parse and, on
        // failure, until keepMalformed() has written its copy.
        const qvMemory::StringView text(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize());
        const qvExport::ExporterLoadResult parsed = qvExport::JsonExporter::importIntoTree(text);
        if (parsed.failed || !parsed.root)
        {
            keepMalformed(path, bytes, parsed);
            maximiseMainWindow();
            return;
        }
        // The tree belongs to parsed; root and the nodes reached from it are valid until this
        // function returns. A root that parses but is no object, such as [], has no members to
        // offer: theme, tabs and folder stay as they are, and the main window is just brought to
        // the foreground.
        Node* root = parsed.root.get();
        importLayout(root);
        const Node* folder = member(root, "resourceFolder");
        if (isString(folder))
            qvResources::ResourceManager::getInstance()->setWorkingPath(folder->getValueAsString());
    }

    void EditorConfig::importLayout(Node* root)
    {
        // "LIGHT" is the one value that changes anything; "DARK", another text or a missing member
        // keeps the theme that is already active.
        const Node* theme = member(root, "theme");
        if (isString(theme) && theme->getValueAsString() == "LIGHT")
            ProjectInterfaceCallbacks::onLightTheme();
        importMainWindow(root);

        const Node* layout = member(root, "layout");
        // Tested before the tab window is asked for, as tabWindow(true) would create it even for a
        // file that has no layout.
        if (!isArray(layout))
            return;
        qvWinUi::TabWindow* tabs = tabWindow(true);
        if (tabs == nullptr)
            return;
        for (unsigned int i = 0; i < layout->getArraySize(); ++i)
        {
            const Node* element = layout->getArrayElement(i);
            if (!isObject(element))
                continue;
            // The tab is made before its label is looked at, so an element without a usable label
            // still becomes a tab under its default name.
            qvWinUi::TabWindow::Tab* tab = CommonWindowInit::createNewTab(tabs, false);
            const Node* label = member(element, "label");
            if (isString(label))
            {
                if (label->getValueAsString() == NEW_TAB_LABEL)
                    EditorLogger::getInstance()->log(
                        "Configuration tab label \"+\" is the tab that opens new tabs: the tab keeps \"New Tab\".",
                        "Editor");
                else
                    tab->setLabel(label->getValueAsString(), true);
            }
            // The grid is sized before its containers are placed, because readSpan() measures them
            // against the layout's current width and height; the other way round, spans that fit
            // the saved grid could be refused. A null grid may be passed on: both import functions
            // return on it.
            qvWinUi::GridLayout* grid = gridLayoutOf(tab->getAssociatedWin());
            if (Node* gridNode = member(element, "grid"))
                importGrid(gridNode, grid);
            const Node* containers = member(element, "containers");
            if (isArray(containers))
                for (unsigned int c = 0; c < containers->getArraySize(); ++c)
                    importContainer(containers->getArrayElement(c), grid);
        }
        // The file does not record which tab was in front, so a restored session opens on the
        // first one.
        if (tabs->getTabCount() > 0)
            tabs->setActiveTab(tabs->getTabByIndex(0));
    }

    void EditorConfig::importMainWindow(Node* root)
    {
        qvWinUi::Window* window = mainWindow();
        if (window == nullptr)
            return;
        const Node* settings = member(root, "window");
        // Without a "window" member the window keeps its present area and is not maximised, unlike
        // the case further down where "window" exists but holds neither a position nor a size.
        if (settings == nullptr)
        {
            window->bringToForeground();
            return;
        }
        const Node* mode = member(settings, "mode");
        // One of these two modes settles the matter, and a position or size beside it is not read.
        // "windowed", an unknown text or no mode at all goes on to the area.
        if (isString(mode) && (mode->getValueAsString() == "fullscreen" || mode->getValueAsString() == "maximized"))
        {
            window->setMaximized(true, mode->getValueAsString() == "fullscreen");
            window->bringToForeground();
            return;
        }

        // A number that is missing or refused keeps the 0 set here. With "size": {"width": 800}
        // and nothing else, the window is placed at 0, 0 and becomes 800 by 64, as the height is
        // raised to the minimum below.
        qvMaths::Rectangle area(0.f, 0.f, 0.f, 0.f);
        const Node* position = member(settings, "position");
        const Node* size = member(settings, "size");
        // Tying each member to the field it fills lets one loop read, check and report the four
        // numbers alike.
        const struct
        {
            const Node* object;
            const char* name;
            float* value;
        } numbers[] = {{position, "x", &area.x},
                       {position, "y", &area.y},
                       {size, "width", &area.width},
                       {size, "height", &area.height}};
        for (const auto& number : numbers)
        {
            const Node* value = member(number.object, number.name);
            if (!isNumber(value))
                continue;
            const double read = value->getValueAsDouble();
            if (fitsFloat(read))
                *number.value = float(read);
            else
                reportSkipped("window", number.name, read, "a finite number");
        }
        // It is the presence of the members that counts, not their content: an empty "size" object
        // leads to a window of the minimum size, not to a maximised one.
        if (position == nullptr && size == nullptr)
            window->setMaximized(true, false);
        else
        {
            area.width = std::max(area.width, MIN_WINDOW_SIZE);
            area.height = std::max(area.height, MIN_WINDOW_SIZE);
            window->setAreaInParent(area);
        }
        window->bringToForeground();
    }

    void EditorConfig::importGrid(Node* grid, qvWinUi::GridLayout* layout)
    {
        if (!isObject(grid) || layout == nullptr)
            return;
        // The sizes go in first, so that the track values below meet the grid the file describes.
        // The two are independent: when "w" is refused the layout keeps its width and "h" is still
        // read.
        uint32_t size = 0;
        if (readGridSize(grid, "w", size))
            layout->setGridWidth(size);
        if (readGridSize(grid, "h", size))
            layout->setGridHeight(size);
        importTrackValues(member(grid, "pixelSizeRows"), "pixelSizeRows", layout, &qvWinUi::GridLayout::setFixedSizeRow);
        importTrackValues(member(grid, "pixelSizeCols"), "pixelSizeCols", layout, &qvWinUi::GridLayout::setFixedSizeCol);
        importTrackValues(member(grid, "weightRows"), "weightRows", layout, &qvWinUi::GridLayout::setWeightRow);
        importTrackValues(member(grid, "weightCols"), "weightCols", layout, &qvWinUi::GridLayout::setWeightCol);
    }

    void EditorConfig::importContainer(Node* container, qvWinUi::GridLayout* layout)
    {
        if (!isObject(container) || layout == nullptr)
            return;
        // The four numbers are needed together. An entry lacking one is dropped without a log
        // line, whereas a number that is there but out of range is reported by readSpan().
        for (const char* name : {"x", "y", "w", "h"})
            if (!isNumber(member(container, name)))
                return;
        uint32_t x = 0, y = 0, w = 1, h = 1;
        // The second call is not made when the first fails, so a container that is wrong on both
        // axes gets one log line, about its x or w.
        if (!readSpan(container, "x", "w", layout->getGridWidth(), x, w) ||
            !readSpan(container, "y", "h", layout->getGridHeight(), y, h))
            return;

        // Made after the checks, so that a refused entry leaves no unplaced container behind. From
        // here on the container stays in the grid: with an unknown type it is still shown, but
        // setAs() is not called for it.
        InterfaceContainerManipulator* made = InterfaceContainerCreator::create();
        layout->addComponent(made->getContainer(), x, y, w, h, true, true);
        const Node* type = member(container, "type");
        if (isString(type) && !type->getValueAsString().empty())
        {
            // An empty name is a container saved without a panel; only a name that is no kind is reported.
            const INTERFACE_CONTAINER_TYPE kind = containerTypeFromName(type->getValueAsString());
            if (kind == INTERFACE_CONTAINER_TYPE_NONE)
                EditorLogger::getInstance()->log(
                    "Trying to create an interface from an unknown container type. Aborting.", "Editor");
            else
                made->setAs(kind);
        }
        made->getContainer()->setVisibility(true);
    }

    void EditorConfig::save(const qvMemory::StringView& path)
    {
        Node root;
        exportLayout(&root);
        qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
        root.addMember("resourceFolder")->setAsString(resources->getWorkingPath());
        const qvMemory::String text = qvExport::JsonExporter::exportTreeIntoString(&root);
        // The view takes mutable bytes, hence the const_cast. It points into text, which has to
        // live until the write has returned.
        auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(text.getData()));
        if (!resources->saveFileToDisk(path, qvMemory::BufferView<unsigned char>(bytes, text.getSize()), true))
            EditorLogger::getInstance()->log(qvMemory::String("Could not write the editor configuration file ") + path +
                                                 "; the layout of this session is not kept.",
                                             "Editor");
    }

    void EditorConfig::exportLayout(Node* root)
    {
        Node* layout = root->addMember("layout");
        // Made an array before any tab is looked at, so a session without a tab window writes an
        // empty list.
        layout->setAsArray();
        if (qvWinUi::TabWindow* tabs = tabWindow(false))
        {
            for (uint32_t i = 0; i < tabs->getTabCount(); ++i)
            {
                qvWinUi::TabWindow::Tab* tab = tabs->getTabByIndex(i);
                // The "+" tab is not part of the saved layout. importLayout() refuses that label,
                // so a saved "+" would come back as an ordinary tab under its default name.
                if (tab->getLabel() == NEW_TAB_LABEL)
                    continue;
                Node* element = layout->addElement();
                element->addMember("label")->setAsString(tab->getLabel());
                qvWinUi::Window* window = tab->getAssociatedWin();
                qvWinUi::GridLayout* grid = gridLayoutOf(window);
                if (grid != nullptr)
                    exportGrid(element->addMember("grid"), grid);
                Node* containers = element->addMember("containers");
                containers->setAsArray();
                // The children are walked until getChild() gives null. For a tab without a grid
                // layout the test on grid ends the loop at once: it is written with an empty
                // container list and no "grid" member.
                for (unsigned int c = 0; grid != nullptr && window->getChild(c) != nullptr; ++c)
                    exportContainer(containers->addElement(), grid, window->getChild(c));
            }
        }

        const qvWinUi::Theme* theme = qvWinUi::MainSystem::getInstance()->getThemeManager()->getActiveTheme();
        // The theme is judged by its background because both schemes are painted into one named
        // theme. The light background has a red of 248 and the dark one of 12, so the limit of 100
        // tells them apart.
        const bool light = theme != nullptr && theme->getColors().background.getR255() >= LIGHT_THEME_RED;
        root->addMember("theme")->setAsString(light ? "LIGHT" : "DARK");

        // Looked up with get() and not through mainWindow(), which would create the window when it
        // is missing. The "window" member is then left out, while layout and theme have already
        // been written.
        qvWinUi::Component* found = uiComponents()->get(MAIN_WINDOW_NAME);
        if (found == nullptr || found->getComponentType() != qvWinUi::WINDOW)
            return;
        auto* window = static_cast<qvWinUi::Window*>(found);
        Node* settings = root->addMember("window");
        // Fullscreen is asked for first, so a window that answers yes to both questions is stored
        // as fullscreen.
        if (window->isFullscreen())
            settings->addMember("mode")->setAsString("fullscreen");
        else if (window->isMaximized())
            settings->addMember("mode")->setAsString("maximized");
        else
        {
            settings->addMember("mode")->setAsString("windowed");
            const qvMaths::Rectangle area = window->getAreaInParent();
            Node* position = settings->addMember("position");
            // The border is taken off the position alone: an area at x 108 with a side border of 8
            // is stored as 100, while the width goes in unchanged.
            position->addMember("x")->setAsFloat(area.x - window->getBorderExtent(BORDER_SIDE));
            position->addMember("y")->setAsFloat(area.y - window->getBorderExtent(qvWinUi::BORDER_TOP));
            Node* size = settings->addMember("size");
            size->addMember("width")->setAsFloat(area.width);
            size->addMember("height")->setAsFloat(area.height);
        }
    }

    // The height counts the rows and the width the columns; mixed up, a grid 3 wide and 1 high
    // would lose the values of two columns. Pixel sizes are cut to whole numbers and weights keep
    // their fraction, since a weight of 0.5 would otherwise become 0.
    void EditorConfig::exportGrid(Node* grid, qvWinUi::GridLayout* layout)
    {
        grid->addMember("w")->setAsUint(layout->getGridWidth());
        grid->addMember("h")->setAsUint(layout->getGridHeight());
        exportTrackValues(grid->addMember("pixelSizeRows"), layout->getGridHeight(), &qvWinUi::GridLayout::getFixedSizeRow,
                          layout, true);
        exportTrackValues(grid->addMember("pixelSizeCols"), layout->getGridWidth(), &qvWinUi::GridLayout::getFixedSizeCol,
                          layout, true);
        exportTrackValues(grid->addMember("weightRows"), layout->getGridHeight(), &qvWinUi::GridLayout::getWeightRow,
                          layout, false);
        exportTrackValues(grid->addMember("weightCols"), layout->getGridWidth(), &qvWinUi::GridLayout::getWeightCol,
                          layout, false);
    }

    void EditorConfig::exportContainer(Node* container, qvWinUi::GridLayout* layout, qvWinUi::Component* component)
    {
        // A child that has no manipulator is written too, under the name of the NONE kind, so its
        // cells are still recorded in the file.
        const InterfaceContainerManipulator* manipulator = InterfaceContainerManipulator::of(component);
        const INTERFACE_CONTAINER_TYPE type =
            manipulator != nullptr ? manipulator->getType() : INTERFACE_CONTAINER_TYPE_NONE;
        container->addMember("type")->setAsString(getInterfaceContainerTypeInfo(type).name);
        // Start and size per axis, counted in tracks: the same four numbers that readSpan() checks
        // on the way back.
        const CellSpan span = CellSpan::of(layout, component);
        container->addMember("x")->setAsUint(span.start[GRID_AXIS_X]);
        container->addMember("y")->setAsUint(span.start[GRID_AXIS_Y]);
        container->addMember("w")->setAsUint(span.size[GRID_AXIS_X]);
        container->addMember("h")->setAsUint(span.size[GRID_AXIS_Y]);
    }
}
