/*
 * Turns material declarations into materials of the manager. A path is read to text, the text is
 * walked entry by entry, and processMaterialTree() checks one entry, then creates or updates its
 * material. Each stage returns a ContentLoadResult, so errors travel back to the caller as text
 * with a status.
 */
#include <QuenvarCalverin/ContentLoader.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarExport/ReadingFile.h>
#include <QuenvarScripts/NodeMembers.h>

namespace qvCalverin
{
    namespace
    {
        ContentLoadResult<Material> failed(const char* text)
        {
            ContentLoadResult<Material> result;
            result._errors.append(text);
            result._status = 2;
            return result;
        }
    }

    ContentLoadResult<Material> ContentLoader::loadMaterialDeclaration(const qvMemory::StringView& path, bool load)
    {
        // A named object, so that it lives until the whole text has been processed and not just
        // read.
        const qvExport::ReadingFile reading(path);
        return processMaterialSources(inputDataStr(path), load);
    }

    ContentLoadResult<Material> ContentLoader::processMaterialSources(const qvMemory::StringView& text, bool load)
    {
        static constexpr qvScripts::DeclarationWalkTexts texts = {
            "Material Declaration import error. Parsing error.",
            "Material Declaration import error. This is not an object nor an array.",
        };
        return readSources<Material>(text, texts, [load](qvExport::Node* entry) { return processMaterialTree(entry, load); });
    }

    ContentLoadResult<Material> ContentLoader::processMaterialTree(qvExport::Node* node, bool load)
    {
        if (node == nullptr || node->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
            return failed("Material Declaration entry not an object.");
        const qvExport::Node* name = qvScripts::findStringMember(node, "name");
        if (name == nullptr)
            return failed("Material Declaration entry incomplete. There is no name field.");
        const qvExport::Node* type = qvScripts::findStringMember(node, "type");
        if (type == nullptr)
            return failed("Material Declaration entry incomplete. There is no type field.");
        // "PBS" is the one type accepted, compared exactly.
        if (!(type->getValueAsString() == "PBS"))
            return failed("Material Declaration entry incomplete. Type field does not map to a known type.");
        Material* material = MaterialManager::getInstanceRef().createOrRetrieve(name->getValueAsString(), PBS);
        if (material == nullptr)
            return failed("Failed Material creation in Manager.");

        ContentLoadResult<Material> result;
        // The import comes before the reload, which then works from the new values.
        material->importClassFromTree(node);
        result._objects.append(material);
        if (load)
        {
            // A retrieved material may still be loaded from its former values, hence the unload
            // first. The result stays a success whatever load() gives.
            material->unload();
            material->load();
        }
        return result;
    }
}
