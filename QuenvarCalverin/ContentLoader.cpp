#include <QuenvarCalverin/ContentLoader.h>
#include <QuenvarCalverin/LogManager.h>
#include <QuenvarCalverin/MaterialManager.h>
#include <QuenvarScripts/NodeMembers.h>
#include <QuenvarScripts/declarations/DeclarationFiles.h>

namespace qvCalverin
{
    namespace
    {
        struct CalverinLog
        {
            static void message(const qvMemory::StringView& text, const qvMemory::StringView& source)
            {
                logMessage(text, source);
            }
        };
        using Files = qvScripts::DeclarationFiles<CalverinLog>;

        ContentLoadResult<Material> failed(const char* text)
        {
            ContentLoadResult<Material> result;
            result._errors.append(text);
            result._status = 2;
            return result;
        }
    }

    qvExport::ExporterLoadResult ContentLoader::inputData(const qvMemory::StringView& path)
    {
        return Files::inputData(path);
    }

    qvMemory::String ContentLoader::inputDataStr(const qvMemory::StringView& path)
    {
        return Files::inputDataStr(path);
    }

    qvExport::ExporterLoadResult ContentLoader::inputDataSources(const qvMemory::StringView& text)
    {
        return Files::inputDataSources(text);
    }

    bool ContentLoader::outputData(const qvMemory::StringView& data, const qvMemory::StringView& path)
    {
        return Files::outputData(data, path);
    }

    bool ContentLoader::saveTreeDeclaration(qvExport::Node* node, const qvMemory::StringView& path)
    {
        return Files::saveTreeDeclaration(node, path);
    }

    bool ContentLoader::saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& path)
    {
        return Files::saveObjectDeclaration(object, path);
    }

    ContentLoadResult<Material> ContentLoader::loadMaterialDeclaration(const qvMemory::StringView& path, bool load)
    {
        return processMaterialSources(inputDataStr(path), load);
    }

    ContentLoadResult<Material> ContentLoader::processMaterialSources(const qvMemory::StringView& text, bool load)
    {
        static constexpr qvScripts::DeclarationWalkTexts texts = {
            "Material Declaration import error. Parsing error.",
            "Material Declaration import error. This is not an object nor an array.",
        };
        return Files::readSources<Material>(text, texts,
                                            [load](qvExport::Node* entry) { return processMaterialTree(entry, load); });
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
        if (!(type->getValueAsString() == "PBS"))
            return failed("Material Declaration entry incomplete. Type field does not map to a known type.");
        Material* material = MaterialManager::getInstanceRef().createOrRetrieve(name->getValueAsString(), PBS);
        if (material == nullptr)
            return failed("Failed Material creation in Manager.");

        ContentLoadResult<Material> result;
        material->importClassFromTree(node);
        result._objects.append(material);
        if (load)
        {
            material->unload();
            material->load();
        }
        return result;
    }
}
