/*
 * Builds components and layouts from JSON text and writes text or exported objects to files. The
 * load functions read a file and the process-sources functions take text directly; both parse
 * through inputDataSources and pass the result to processResult, which runs one tree function on a
 * root object or on each element of a root array. The tree functions check the required fields,
 * find or create the target in the component manager, and let it import the rest of its own
 * description. Components must be registered before a layout that names them as parent, which is
 * why an interface handles its layouts last.
 */
#include <QuenvarWinUi/ContentLoader.h>

#include <QuenvarExport/ReadingFile.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/ComponentType.h>
#include <QuenvarWinUi/LogManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/controls/TabWindow.h>
#include <QuenvarWinUi/layouts/Layout.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarResources/ResourceManager.h>

#include <fstream>
#include <iterator>
#include <string>

namespace qvWinUi
{
    namespace
    {
        void log(const qvMemory::StringView& message, const qvMemory::StringView& source)
        {
            LogManager::getInstance()->log(message, source);
        }

        // The main system's own manager comes first, and the global instance serves only when the
        // system has none. Creation and parent lookup both go through here, so a layout searches
        // the same registry that its component was put in.
        ComponentManager* components()
        {
            MainSystem* system = MainSystem::getInstance();
            return system->getComponentManager() != nullptr ? system->getComponentManager()
                                                            : ComponentManager::getInstance();
        }

        // The shared shape of the load and process-sources operations.
        template <class Result>
        Result* processResult(qvExport::ExporterLoadResult result, Result* (*processTree)(qvExport::Node*),
                              const char* source, const char* kindMessage)
        {
            // The result was taken by value, so the node tree it holds stays alive while
            // processTree walks it through this plain pointer.
            qvExport::Node* root = result.root.get();
            if (root == nullptr)
            {
                log("Could not interpret sources. Aborting.", source);
                return nullptr;
            }
            if (root->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
                return processTree(root);
            if (root->getNodeNature() == qvExport::NODE_NATURE_ARRAY)
            {
                // Every element is processed even when an earlier one fails, but only the outcome
                // of the last one is returned. With three elements of which the last is faulty,
                // the first two objects exist and the caller still gets null. An empty array also
                // gives null, without a log line.
                Result* last = nullptr;
                for (unsigned int i = 0; i < root->getArraySize(); ++i)
                    last = processTree(root->getArrayElement(i));
                return last;
            }
            log(kindMessage, source);
            return nullptr;
        }

        constexpr const char* COMPONENT_KIND = "Component Declaration import error. This is not an object nor an array.";
        constexpr const char* LAYOUT_KIND = "Layout Declaration import error. This is not an object nor an array.";
        constexpr const char* INTERFACE_KIND = "Interface Declaration import error. This is not an object nor an array.";

        // The leading decimal integer of the text, 0 when there is none.
        long long leadingInteger(const qvMemory::StringView& text)
        {
            // Reads an optional sign and then digits up to the first other character: "12abc"
            // gives 12, "-3" gives -3, and "abc" or a lone sign gives 0.
            size_t i = 0;
            bool negative = false;
            if (i < text.getSize() && (text[i] == '-' || text[i] == '+'))
                negative = text[i++] == '-';
            long long value = 0;
            for (; i < text.getSize() && text[i] >= '0' && text[i] <= '9'; ++i)
            {
                value = value * 10 + (text[i] - '0');
                // Stopping past 2^40 keeps the next multiplication by ten far from overflowing.
                // The value is then no longer the written number, but it is still too large for a
                // 32-bit index, so the caller's range check rejects it.
                if (value > (1LL << 40))
                    break;
            }
            return negative ? -value : value;
        }
    }

    qvExport::ExporterLoadResult ContentLoader::inputData(const qvMemory::StringView& path)
    {
        const qvMemory::String absolute = qvResources::ResourceManager::getInstance()->getAbsoluteFromWorkingDir(path);
        // Binary mode hands the bytes to the parser as they are stored, with no line-end
        // translation.
        std::ifstream file(std::string(absolute.getData(), absolute.getSize()), std::ios::binary);
        if (!file.is_open())
        {
            log(qvMemory::StringView("Can't find Object Declaration file ") + absolute, "ContentLoader::inputData");
            return qvExport::ExporterLoadResult();
        }
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function instead of a string filled with the file's content.
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const qvExport::ReadingFile reading(path);
        return inputDataSources(qvMemory::StringView(text.data(), text.size()));
    }

    // Parse failures are logged here line by line, and the result is returned even then. A caller
    // going through processResult adds its own message when there is no root.
    qvExport::ExporterLoadResult ContentLoader::inputDataSources(const qvMemory::StringView& text)
    {
        qvExport::ExporterLoadResult result = qvExport::JsonExporter::importIntoTree(text);
        if (result.failed)
            for (const qvExport::ParseFailureLine& line : qvExport::parseFailureLines(result, "ContentLoader::inputDataSources"))
                log(line.message, line.source);
        return result;
    }

    bool ContentLoader::outputData(const qvMemory::StringView& content, const qvMemory::StringView& path)
    {
        // The path is appended to the working path as it stands; no separator is inserted here.
        const qvMemory::String full = qvResources::ResourceManager::getInstance()->getWorkingPath() + path;
        // Opening with trunc empties an existing file at once, before the new content is written.
        std::ofstream file(std::string(full.getData(), full.getSize()), std::ios::binary | std::ios::trunc);
        if (!file.is_open())
        {
            log(qvMemory::StringView("Error when trying to open file saving : ") + full, "ContentLoader");
            return false;
        }
        file.write(content.getData(), std::streamsize(content.getSize()));
        file.close();
        return true;
    }

    bool ContentLoader::saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& path)
    {
        if (object == nullptr)
            return false;
        return outputData(qvExport::JsonExporter::exportObjectIntoString(object), path);
    }

    Component* ContentLoader::loadComponentDeclaration(const qvMemory::StringView& path)
    {
        return processResult(inputData(path), &processComponentTree, "ContentLoader::loadComponentDeclaration",
                             COMPONENT_KIND);
    }

    Component* ContentLoader::processComponentSources(const qvMemory::StringView& text)
    {
        return processResult(inputDataSources(text), &processComponentTree, "ContentLoader::processComponentSources",
                             COMPONENT_KIND);
    }

    // Needs an object with the string members "name" and "type". All checks come before
    // createOrRetrieve, so an entry that fails them registers nothing.
    Component* ContentLoader::processComponentTree(qvExport::Node* node)
    {
        const char* source = "ContentLoader::processComponentTree";
        if (node == nullptr)
        {
            log("Given tree is empty. Aborting.", source);
            return nullptr;
        }
        if (node->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
        {
            log("Component Declaration entry not an object.", source);
            return nullptr;
        }
        qvExport::Node* name = node->getMemberValue("name", qvExport::NODE_VALUE_TYPE_STRING);
        if (name == nullptr)
        {
            log("Component Declaration entry incomplete. 'name' field wrong format or not present.", source);
            return nullptr;
        }
        qvExport::Node* type = node->getMemberValue("type", qvExport::NODE_VALUE_TYPE_STRING);
        if (type == nullptr)
        {
            log("Component Declaration entry incomplete. 'type' field wrong format or not present.", source);
            return nullptr;
        }
        // A name that is already registered returns the existing component whatever its type, so a
        // second description with the same name is imported into the same object. A type text that
        // matches no name has become WINDOW before this call.
        Component* component = components()->createOrRetrieve(
            name->getValueAsString(), ComponentTypeUtils::stringToEnum(type->getValueAsString()));
        if (component == nullptr)
        {
            log(qvMemory::StringView("Component type unknown : ") + type->getValueAsString(), source);
            return nullptr;
        }
        component->importClassFromTree(node);
        return component;
    }

    Layout* ContentLoader::loadLayoutDeclaration(const qvMemory::StringView& path)
    {
        return processResult(inputData(path), &processLayoutTree, "ContentLoader::loadLayoutDeclaration", LAYOUT_KIND);
    }

    Layout* ContentLoader::processLayoutSources(const qvMemory::StringView& text)
    {
        return processResult(inputDataSources(text), &processLayoutTree, "ContentLoader::processLayoutSources",
                             LAYOUT_KIND);
    }

    // Needs the string members "type" and "parent". The parent is a component name, optionally
    // followed by "::" and a tab index, as in "tabs::2", which puts the layout on the window of
    // the tab with index 2 in the component "tabs".
    Layout* ContentLoader::processLayoutTree(qvExport::Node* node)
    {
        const char* source = "ContentLoader::processLayoutTree";
        if (node == nullptr)
        {
            log("Given tree is empty. Aborting.", source);
            return nullptr;
        }
        if (node->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
        {
            log("Layout Declaration entry not an object.", source);
            return nullptr;
        }
        qvExport::Node* type = node->getMemberValue("type", qvExport::NODE_VALUE_TYPE_STRING);
        if (type == nullptr)
        {
            log("Layout Declaration entry incomplete. 'type' field wrong format or not present.", source);
            return nullptr;
        }
        qvExport::Node* parentNode = node->getMemberValue("parent", qvExport::NODE_VALUE_TYPE_STRING);
        if (parentNode == nullptr)
        {
            log("Layout Declaration entry incomplete. 'parent' field wrong format or not present.", source);
            return nullptr;
        }
        const qvMemory::String parentText = parentNode->getValueAsString();
        const std::string whole(parentText.getData(), parentText.getSize());
        const size_t separator = whole.find("::");
        // Without a separator the position is npos, and substr then returns the whole text as the
        // name.
        const std::string componentName = whole.substr(0, separator);
        const bool hasTab = separator != std::string::npos;
        // Skips the two colons and parses what follows the first "::". "tabs::2" gives 2, while
        // "tabs::" and "tabs::x" give 0 and so mean the first tab.
        const long long tabIndex =
            hasTab ? leadingInteger(qvMemory::StringView(whole.data() + separator + 2, whole.size() - separator - 2)) : 0;

        Component* target = components()->get(qvMemory::StringView(componentName.data(), componentName.size()));
        if (target == nullptr)
        {
            log(qvMemory::StringView("Layout's parent (") + parentText + ") not found. Aborting.", source);
            return nullptr;
        }
        // A layout that is already set is kept: the new description is dropped with a log line
        // rather than merged into it or replacing it.
        if (target->getLayout() != nullptr)
        {
            log(qvMemory::StringView("Layout's parent (") + parentText + ") aready had a layout. Not setting it again.",
                source);
            return nullptr;
        }
        // The suffix counts only for a tab window; on another component type it is ignored and the
        // layout goes to the component itself. The type test is also what makes the static_cast
        // below valid.
        if (target->getComponentType() == TAB_WIN && hasTab)
        {
            TabWindow* tabs = static_cast<TabWindow*>(target);
            // The order matters: the index is compared as a signed 64-bit number before it is
            // narrowed to uint32_t, so -1 or a huge value cannot turn into a valid tab, and the
            // tab is fetched only once the index is known to be in range.
            if (tabIndex < 0 || tabIndex >= (long long)tabs->getTabCount() ||
                tabs->getTabByIndex(uint32_t(tabIndex))->getAssociatedWin() == nullptr)
            {
                log(qvMemory::StringView("Layout's parent (") + parentText +
                        ") should be a TabWindow's tab, yet the index refers to a non existing tab. Cannot proceed.",
                    source);
                return nullptr;
            }
            target = tabs->getTabByIndex(uint32_t(tabIndex))->getAssociatedWin();
        }
        // Text other than "GRID" or "RELATIVE" arrives here as NO_LAYOUT. A null result is
        // reported as an unknown type, with the original text in the message.
        Layout* layout = target->setLayout(LayoutTypeUtils::stringToEnum(type->getValueAsString()));
        if (layout == nullptr)
        {
            log(qvMemory::StringView("Layout type unknown : ") + type->getValueAsString(), source);
            return nullptr;
        }
        layout->importClassFromTree(node);
        return layout;
    }

    Component* ContentLoader::loadInterfaceDeclaration(const qvMemory::StringView& path)
    {
        return processResult(inputData(path), &processInterfaceTree, "ContentLoader::loadInterfaceDeclaration",
                             INTERFACE_KIND);
    }

    Component* ContentLoader::processInterfaceSources(const qvMemory::StringView& text)
    {
        return processResult(inputDataSources(text), &processInterfaceTree, "ContentLoader::processInterfaceSources",
                             INTERFACE_KIND);
    }

    // Takes an object with an optional "element", an optional "children" array and an optional
    // "layouts" array; at least one of the first two must be usable. The shape of all three is
    // checked before anything is created, so a malformed entry leaves no partly built interface.
    Component* ContentLoader::processInterfaceTree(qvExport::Node* node)
    {
        const char* source = "ContentLoader::processInterfaceTree";
        if (node == nullptr)
        {
            log("Given tree is empty. Aborting.", source);
            return nullptr;
        }
        if (node->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
        {
            log("Interface Declaration entry not an object.", source);
            return nullptr;
        }
        qvExport::Node* element = node->getMemberValue("element", qvExport::NODE_NATURE_OBJECT);
        qvExport::Node* children = node->getMemberValue("children");
        qvExport::Node* layouts = node->getMemberValue("layouts");
        const bool childrenArray = children != nullptr && children->getNodeNature() == qvExport::NODE_NATURE_ARRAY;
        if (element == nullptr && !childrenArray)
        {
            log("Interface Declaration entry incomplete. 'element' and 'children' field wrong format or not present.",
                source);
            return nullptr;
        }
        if (children != nullptr && !childrenArray)
        {
            log("Interface Declaration entry incomplete. 'children' field wrong format (not an array).", source);
            return nullptr;
        }
        if (layouts != nullptr && layouts->getNodeNature() != qvExport::NODE_NATURE_ARRAY)
        {
            log("Interface Declaration entry incomplete. 'layouts' field wrong format (not an array).", source);
            return nullptr;
        }
        // The element is handled before the children, so it is registered by the time their
        // descriptions are imported.
        Component* root = element != nullptr ? processComponentTree(element) : nullptr;
        if (childrenArray)
            for (unsigned int i = 0; i < children->getArraySize(); ++i)
            {
                Component* child = processComponentTree(children->getArrayElement(i));
                // The result is the element's component or, when there is none or it failed, the
                // first child that could be built. A child that fails is logged by
                // processComponentTree and does not stop the others.
                if (root == nullptr)
                    root = child;
            }
        // Layouts come last because processLayoutTree finds the parent by name among the
        // registered components; run earlier, it would miss those created above. Their results are
        // not collected, so a failed layout shows only in the log.
        if (layouts != nullptr)
            for (unsigned int i = 0; i < layouts->getArraySize(); ++i)
                processLayoutTree(layouts->getArrayElement(i));
        return root;
    }
}
