/*
 * Reads the materials file that stands beside a resource set and creates, fills and loads the
 * materials it lists. The file is parsed into a tree whose entries are handed one by one to the
 * material manager, which holds the results. A material that fails does not stop the others; it
 * only turns the final result false.
 */
#include <qvRender/ProjectMaterials.h>

#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarResources/ResourceManager.h>

#include <filesystem>

namespace qvRender
{
    bool loadProjectMaterials(const std::string& setFile)
    {
        // "firstFrame.qvs" gives "firstFrame_materials.qvm" in the same folder. Only the last
        // extension is dropped, so "a.b.qvs" gives "a.b_materials.qvm". Being absolute, the path
        // does not depend on the working folder.
        std::filesystem::path path = std::filesystem::absolute(setFile);
        path.replace_filename(path.stem().string() + "_materials.qvm");
        const std::string file = path.string();
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        if (!files.checkFileExists(qvMemory::StringView(file.data(), file.size())))
            return true;
        const qvMemory::Buffer text = files.loadFileIntoMemory(qvMemory::StringView(file.data(), file.size()), false);
        qvExport::ExporterLoadResult tree = qvExport::JsonExporter::importIntoTree(
            qvMemory::StringView(reinterpret_cast<const char*>(text.getData()), text.getSize()));
        if (tree.failed)
        {
            qvCalverin::logMessage(qvMemory::String("Could not read the materials file '") + file.c_str() +
                                       "': " + tree.message,
                                   "qvRender");
            return false;
        }
        qvExport::Node* materials =
            tree.root->getMemberValue(qvMemory::StringView("materials"), qvExport::NODE_NATURE_ARRAY);
        bool loaded = true;
        // A null "materials" member ends the loop at once, and the function then returns true.
        for (unsigned int index = 0; materials != nullptr && index < materials->getArraySize(); ++index)
        {
            qvExport::Node* entry = materials->getArrayElement(index, qvExport::NODE_NATURE_OBJECT);
            qvExport::Node* name =
                entry != nullptr ? entry->getMemberValue(qvMemory::StringView("name"), qvExport::NODE_VALUE_TYPE_STRING)
                                 : nullptr;
            // An entry that is not an object or has no string name is passed over without counting
            // as a failure.
            if (name == nullptr)
                continue;
            qvCalverin::Material* material = qvCalverin::MaterialManager::getInstanceRef().createOrRetrieve(
                name->getValueAsString(), qvCalverin::PBS);
            if (material == nullptr)
            {
                loaded = false;
                continue;
            }
            // The entry's values must be in the material before load() uses them.
            material->importClassFromTree(entry);
            // load() stands on the left of the && so that it runs even after an earlier failure;
            // the other way round, one bad material would leave the later ones unloaded.
            loaded = material->load() && loaded;
        }
        return loaded;
    }
}
