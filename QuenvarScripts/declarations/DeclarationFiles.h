/*
 * Moves declarations between files, text and parsed trees, and turns a parsed tree into a list of
 * objects. Reading resolves the path against the working folder, loads the bytes and parses them
 * in inputDataSources, which logs parse failures; readSources then passes entries to the caller's
 * function. Writing goes the other way: an object is exported to a tree, the tree to text, and
 * outputData saves the text. The functions are static and keep no state between calls.
 */
#pragma once

// The file and text side of a declaration loader, and its walk over one entry or an array of entries,
// written once for every library that reads declarations of its own kind: a library gives its log
// function (Log::message(message, source)) and, to the walk, its texts and its entry function.

#include <QuenvarExport/Exportable.h>
#include <QuenvarExport/ExporterLoadResult.h>
#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/Node.h>
#include <QuenvarExport/ReadingFile.h>
#include <QuenvarMemory/Buffer.h>
#include <QuenvarMemory/BufferView.h>
#include <QuenvarMemory/String.h>
#include <QuenvarResources/ResourceManager.h>
#include <QuenvarScripts/declarations/ContentLoadResult.h>

namespace qvScripts
{
    // The two texts of a whole declaration that failed before any entry was read.
    struct DeclarationWalkTexts
    {
        const char* unparsable;
        // Used when the text parses but its root is neither of the two, such as a bare number or
        // string.
        const char* notObjectNorArray;
    };

    template <class Log>
    struct DeclarationFiles
    {
        // A missing file is logged and gives a default result, so the caller must look at the
        // result before using its tree. A file that exists but does not parse is logged by
        // inputDataSources instead.
        static qvExport::ExporterLoadResult inputData(const qvMemory::StringView& path)
        {
            qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
            const qvMemory::String absolute = resources->getAbsoluteFromWorkingDir(path);
            if (!resources->checkFileExists(absolute))
            {
                Log::message(qvMemory::StringView("Can't find Object Declaration file ") + absolute,
                             "ContentLoader::inputData");
                return qvExport::ExporterLoadResult();
            }
            const qvMemory::Buffer bytes = resources->loadFileIntoMemory(absolute, true);
            // Declared before the return so that it is still alive while the text is parsed; a
            // temporary would be gone by then.
            const qvExport::ReadingFile reading(path);
            return inputDataSources(
                qvMemory::StringView(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize()));
        }

        static qvMemory::String inputDataStr(const qvMemory::StringView& path)
        {
            qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
            const qvMemory::Buffer bytes =
                resources->loadFileIntoMemory(resources->getAbsoluteFromWorkingDir(path), false);
            return qvMemory::String(reinterpret_cast<const char*>(bytes.getData()), bytes.getSize());
        }

        // A failed parse writes its lines to the log and the same result is still returned, so the
        // caller decides what the failure means. readSources goes by whether there is a root.
        static qvExport::ExporterLoadResult inputDataSources(const qvMemory::StringView& text)
        {
            qvExport::ExporterLoadResult result = qvExport::JsonExporter::importIntoTree(text);
            if (result.failed)
                for (const qvExport::ParseFailureLine& line :
                     qvExport::parseFailureLines(result, "ContentLoader::inputDataSources"))
                    Log::message(line.message, line.source);
            return result;
        }

        static bool outputData(const qvMemory::StringView& data, const qvMemory::StringView& path)
        {
            qvResources::ResourceManager* resources = qvResources::ResourceManager::getInstance();
            const qvMemory::String fullPath = resources->getWorkingPath() + path;
            // The view type wants a mutable pointer, hence the const_cast. It designates the
            // caller's text without owning it, so the data must last until the save returns.
            const qvMemory::BufferView<unsigned char> bytes(
                reinterpret_cast<unsigned char*>(const_cast<char*>(data.getData())), data.getSize());
            if (resources->saveFileToDisk(fullPath, bytes, true))
                return true;
            Log::message(qvMemory::StringView("Error when trying to open file saving : ") + path, "ContentLoader");
            return false;
        }

        static bool saveTreeDeclaration(qvExport::Node* node, const qvMemory::StringView& path)
        {
            if (node == nullptr)
                return false;
            return outputData(qvExport::JsonExporter::exportTreeIntoString(node), path);
        }

        // The exported tree is a local and is written before it goes out of scope. A null object
        // gives false with no line in the log, as a null node does in saveTreeDeclaration.
        static bool saveObjectDeclaration(qvExport::Exportable* object, const qvMemory::StringView& path)
        {
            if (object == nullptr)
                return false;
            qvExport::Node tree;
            object->exportClassToTree(&tree);
            return saveTreeDeclaration(&tree, path);
        }

        // One entry, or each entry of an array in order: a failed entry gives its first text and status 1,
        // and the entries after it are still read. The parsed tree lives until the walk returns.
        template <class T, class EntryFunction>
        static ContentLoadResult<T> readSources(const qvMemory::StringView& text, const DeclarationWalkTexts& texts,
                                                EntryFunction readEntry)
        {
            ContentLoadResult<T> result;
            const qvExport::ExporterLoadResult parsed = inputDataSources(text);
            qvExport::Node* root = parsed.root.get();
            if (root == nullptr)
            {
                result._errors.append(texts.unparsable);
                result._status = 2;
                return result;
            }
            // A single object returns the entry function's result unchanged, so here a failure
            // keeps its own status, such as 2, and all its error texts.
            if (root->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
                return readEntry(root);
            if (root->getNodeNature() != qvExport::NODE_NATURE_ARRAY)
            {
                result._errors.append(texts.notObjectNorArray);
                result._status = 2;
                return result;
            }
            // With three entries of which the second fails, the objects are the first and third,
            // there is one error text and the status is 1. The status is 1 even when every entry
            // fails, and an empty array gives status 0 with no objects. Objects therefore do not
            // line up with entry indexes once one has failed.
            for (unsigned int i = 0; i < root->getArraySize(); ++i)
            {
                const ContentLoadResult<T> entry = readEntry(root->getArrayElement(i));
                if (entry._status != 0)
                {
                    if (!entry._errors.empty())
                        result._errors.append(entry._errors[0]);
                    result._status = 1;
                }
                else if (!entry._objects.empty())
                {
                    // At most one object is taken from an entry. Only the pointer is kept: the
                    // entry's result ends with this turn of the loop, while the object stays with
                    // its manager.
                    result._objects.append(entry._objects[0]);
                }
            }
            return result;
        }
    };
}
