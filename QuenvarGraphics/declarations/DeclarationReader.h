#pragma once

// The one road by which every kind's declarations become objects: a file is read as text, the text parsed,
// its root taken as one entry or an array of entries, and each entry turned into an object. A kind supplies
// only what differs (its texts, how an entry finds or makes its object, what follows the import) as a
// traits class:
//   using Object = ...; using Argument = ...;
//   static const DeclarationTexts texts;
//   static constexpr bool emptyArrayFails;
//   static DeclarationObtained<Object> obtain(qvExport::Node* entry, Argument, ContentLoadResult<Object>& result);
//   static void afterImport(Object*, Argument);
// Internal to the library.

#include <QuenvarExport/Node.h>
#include <QuenvarExport/ReadingFile.h>
#include <QuenvarGraphics/declarations/ContentLoadResult.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/declarations/ParsedDeclaration.h>
#include <QuenvarMemory/String.h>

#include <utility>

namespace qvGraphics
{
    namespace declaration
    {
        struct DeclarationTexts
        {
            const char* unparsable;
            const char* rootNotEntries;
            const char* entryNotObject;
        };

        // How an entry found its object: a failure text, or the object and whether the entry is imported
        // into it (references to existing objects are taken as they stand).
        template <class T>
        struct DeclarationObtained
        {
            static DeclarationObtained failed(qvMemory::String text) { return {nullptr, std::move(text), false}; }
            static DeclarationObtained imported(T* object) { return {object, qvMemory::String(), true}; }
            static DeclarationObtained referenced(T* object) { return {object, qvMemory::String(), false}; }

            T* object;
            qvMemory::String failure;
            bool imports;
        };

        template <class T>
        void fail(ContentLoadResult<T>& result, qvMemory::String text)
        {
            result._errors.push_back(std::move(text));
            result._status = 2;
        }

        // The registered object of the entry's "name", or a new one under that name.
        template <class T, class Manager>
        DeclarationObtained<T> obtainNamed(qvExport::Node* entry, const char* incomplete, const char* notObtained)
        {
            qvExport::Node* name = stringMember(entry, "name");
            if (name == nullptr)
                return DeclarationObtained<T>::failed(incomplete);
            T* object = Manager::getInstanceRef().createOrRetrieve(name->getValueAsString());
            return object != nullptr ? DeclarationObtained<T>::imported(object) : DeclarationObtained<T>::failed(notObtained);
        }

        template <class Kind>
        ContentLoadResult<typename Kind::Object> readEntry(qvExport::Node* entry, typename Kind::Argument argument)
        {
            using Object = typename Kind::Object;
            ContentLoadResult<Object> result;
            if (entry == nullptr || entry->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
            {
                fail(result, Kind::texts.entryNotObject);
                return result;
            }
            DeclarationObtained<Object> obtained = Kind::obtain(entry, argument, result);
            if (!obtained.failure.empty())
            {
                fail(result, std::move(obtained.failure));
                return result;
            }
            if (obtained.imports)
            {
                obtained.object->importClassFromTree(entry);
                Kind::afterImport(obtained.object, argument);
            }
            result._objects.push_back(obtained.object);
            return result;
        }

        // The reader stores nothing for a root that holds nothing ("[]", "{}", a lone value): the text tells an
        // empty list apart.
        inline bool isEmptyList(const qvExport::Node& root, const qvMemory::StringView& text)
        {
            if (root.getNodeNature() != qvExport::NODE_NATURE_UNSET)
                return false;
            for (size_t i = 0; i < text.getSize(); ++i)
                if (text.getData()[i] != ' ' && text.getData()[i] != '\t' && text.getData()[i] != '\r' && text.getData()[i] != '\n')
                    return text.getData()[i] == '[';
            return false;
        }

        // Touches no object: safe on any thread.
        inline ParsedDeclaration parseDeclaration(const qvMemory::StringView& text)
        {
            ParsedDeclaration declaration;
            declaration.parsed = ContentLoader::inputDataSources(text);
            declaration.emptyList = declaration.parsed.root.get() != nullptr && isEmptyList(*declaration.parsed.root, text);
            return declaration;
        }

        template <class Kind>
        ContentLoadResult<typename Kind::Object> readParsed(const ParsedDeclaration& declaration, typename Kind::Argument argument)
        {
            ContentLoadResult<typename Kind::Object> result;
            qvExport::Node* root = declaration.parsed.root.get();
            if (root == nullptr)
                fail(result, Kind::texts.unparsable);
            else if (root->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
                result = readEntry<Kind>(root, argument);
            else if (root->getNodeNature() == qvExport::NODE_NATURE_ARRAY || declaration.emptyList)
            {
                // Each entry stands alone: a failed one gives its first text and leaves the others, and the
                // objects of earlier entries, as they are.
                const unsigned int count = root->getArraySize();
                unsigned int failures = 0;
                for (unsigned int i = 0; i < count; ++i)
                {
                    ContentLoadResult<typename Kind::Object> entry = readEntry<Kind>(root->getArrayElement(i), argument);
                    if (entry._status != 0)
                    {
                        result._errors.push_back(std::move(entry._errors.front()));
                        ++failures;
                    }
                    else
                        result._objects.push_back(entry._objects.front());
                }
                if (failures == count && (count != 0 || Kind::emptyArrayFails))
                    result._status = 2;
                else if (failures != 0)
                    result._status = 1;
            }
            else
                fail(result, Kind::texts.rootNotEntries);
            return result;
        }

        template <class Kind>
        ContentLoadResult<typename Kind::Object> readSources(const qvMemory::StringView& text, typename Kind::Argument argument)
        {
            return readParsed<Kind>(parseDeclaration(text), argument);
        }

        template <class Kind>
        ContentLoadResult<typename Kind::Object> readFile(const qvMemory::StringView& name, typename Kind::Argument argument)
        {
            const qvExport::ReadingFile reading(name);
            return readSources<Kind>(ContentLoader::inputDataStr(name), argument);
        }

        // What follows the import for the kinds with a load flag: a reload when it is set, whose outcome
        // the declaration does not judge.
        struct ReloadedWhenAsked
        {
            using Argument = bool;
            template <class T>
            static void afterImport(T* object, bool load)
            {
                if (!load)
                    return;
                object->unload();
                object->load();
            }
        };

        // The kinds without a load flag.
        struct NoArgument
        {
        };
        struct ImportedOnly
        {
            using Argument = NoArgument;
            template <class T>
            static void afterImport(T*, NoArgument)
            {
            }
        };
    }
}
