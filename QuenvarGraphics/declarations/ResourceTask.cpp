/*
 * Loads declaration files in two steps: onAsyncWork reads and parses, then onSync builds the
 * objects and reports them. The steps share the task's members: the first fills the parsed tree,
 * decoded images or set entries, and the second consumes them, so onAsyncWork has to finish before
 * onSync starts. A table maps the work type to the function that completes it. A resource set
 * creates no objects itself; its completion submits one new task for each accepted entry. Errors
 * from either step collect in the task and reach the log and the callback at the end of onSync.
 */
#include <QuenvarGraphics/declarations/ResourceTask.h>

#include <QuenvarExport/ReadingFile.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarGraphics/declarations/AsyncWorker.h>
#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/declarations/DeclarationKinds.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/declarations/ResourceNodeWrapper.h>
#include <QuenvarGraphics/declarations/ResourceSaveLoadCallback.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarImages/CompositeEncoder.h>
#include <QuenvarResources/ResourceManager.h>

#include <string>
#include <utility>

namespace qvGraphics
{
    namespace
    {
        using namespace declaration;

        void log(const qvMemory::StringView& message) { LogManager::getInstanceRef().log(message, "ResourceTask"); }

        // Writes the heading, then one numbered line per reason counting from zero, so two reasons
        // give "Resource 0 : ..." and "Resource 1 : ...". The number is the position in the list,
        // not that of an entry in the file.
        void logReasons(const qvMemory::StringView& heading, const std::vector<qvMemory::String>& reasons)
        {
            log(heading);
            for (size_t i = 0; i < reasons.size(); ++i)
            {
                // Kept in a named variable because the view built from it below does not own its
                // characters.
                const std::string index = std::to_string(i);
                log(qvMemory::String("Resource ") + qvMemory::StringView(index.data(), index.size()) + " : " + reasons[i]);
            }
        }

        // These overloads put the pointer in the one slot that matches its type and leave the
        // other two null, so a receiver tells the kinds apart by which pointer is set. They also
        // let report work on any of the three through a single template.
        LoadedObject loadedAs(Resource* resource) { return {resource, nullptr, nullptr}; }
        LoadedObject loadedAs(Compositor* compositor) { return {nullptr, compositor, nullptr}; }
        LoadedObject loadedAs(Camera* camera) { return {nullptr, nullptr, camera}; }

        // Calls the callback once per object, in list order. A task without a callback still
        // imports and loads; only the notification is skipped.
        template <class T>
        void report(const ResourceTask& task, const std::vector<T*>& objects)
        {
            if (ResourceSaveLoadCallback* callback = task.getCallback())
                for (T* object : objects)
                    callback->onResourceLoaded(loadedAs(object));
        }

        // The objects of the parsed declaration, made and imported now, on the completing thread. Nothing
        // loaded fails the task; texts of entries that failed beside others that loaded are logged.
        template <class Kind>
        bool imported(ResourceTask& task, ContentLoadResult<typename Kind::Object>& loaded)
        {
            const qvExport::ReadingFile reading(task.getPath());
            loaded = readParsed<Kind>(task.getParsed(), typename Kind::Argument());
            if (loaded._status == 2)
            {
                // The reasons move into the task, where the second failure test in onSync finds
                // them, logs them and calls onLoadFailed. Callers must return at once on false,
                // without reporting any object.
                task.fail(std::move(loaded._errors));
                return false;
            }
            if (!loaded._errors.empty())
                logReasons(qvMemory::String("Some entries of ") + task.getPath() + " were not imported. See reasons :", loaded._errors);
            return true;
        }

        // Fallback for kinds that need nothing before their load. For a Texture pointer the
        // non-template overload below wins, as an equally good match. Both have to be declared
        // above completeResources for its call to find them.
        template <class T>
        void prepareForLoad(ResourceTask&, T*)
        {
        }

        // The image decoded on the pool, so that the load only uploads.
        void prepareForLoad(ResourceTask& task, Texture* texture)
        {
            if (!texture->isFromFile())
                return;
            // The lookup compares path text, so it succeeds only if the texture's resource path is
            // written the same way as the path _decodeImages recorded. Without a match the
            // returned image has the unknown format, nothing is set, and the texture goes to its
            // load as it is.
            qvImages::Image image = task.takeDecodedImage(texture->getResourcePath());
            if (image.getFormat() != qvImages::UNKNOWN_PIXEL_FORMAT)
                texture->setFromImageForward(std::move(image));
        }

        // Shared completion for the kinds whose objects have a load step: import, prepare and load
        // each object, then report.
        template <class Kind>
        void completeResources(ResourceTask& task)
        {
            ContentLoadResult<typename Kind::Object> loaded;
            if (!imported<Kind>(task, loaded))
                return;
            // Whether a load succeeds is the resource's own report; the declaration was taken.
            for (typename Kind::Object* object : loaded._objects)
            {
                // Has to come before the load, which is what uses the image handed over here.
                prepareForLoad(task, object);
                object->load();
            }
            // Reported in a second pass, so the callback sees the first object only after the last
            // one has gone through its load.
            report(task, loaded._objects);
        }

        // Cameras have no load step here, so they are reported as soon as they are imported.
        void completeCameras(ResourceTask& task)
        {
            ContentLoadResult<Camera> loaded;
            if (imported<CameraKind>(task, loaded))
                report(task, loaded._objects);
        }

        void completeCompositors(ResourceTask& task)
        {
            ContentLoadResult<Compositor> loaded;
            if (!imported<CompositorKind>(task, loaded))
                return;
            // Only the first compositor whose name matches becomes the default. This is done
            // before the report, so the callback already finds the new default in place. When no
            // name matches, the current default is left alone.
            for (Compositor* compositor : loaded._objects)
                if (compositor->getResourceName() == task.getCompositorName())
                {
                    CompositorManager::getInstanceRef().setDefaultCompositor(compositor);
                    break;
                }
            report(task, loaded._objects);
        }

        // Scene nodes are no resources: each is handed over in one wrapper, pointed at it in turn.
        void completeNodes(ResourceTask& task)
        {
            ContentLoadResult<qvGraphics::Node> loaded;
            // The import stands first in the condition, so the nodes are created even when there
            // is no callback to receive them.
            if (!imported<NodeKind>(task, loaded) || task.getCallback() == nullptr)
                return;
            // Lives on the stack and is pointed at the next node after each call. A callback must
            // take the node out during the call and not keep the wrapper's address.
            ResourceNodeWrapper wrapper;
            for (qvGraphics::Node* node : loaded._objects)
            {
                wrapper.setNode(node);
                task.getCallback()->onResourceLoaded(loadedAs(&wrapper));
            }
        }

        // Pairs a work type with the function that onSync runs for it.
        struct Completion
        {
            RESOURCE_WORK_TYPE workType;
            void (*complete)(ResourceTask&);
        };

        // Looked up by value, so the order of the rows does not matter. RESOURCE_WORK_NONE and
        // RESOURCE_WORK_RESOURCE_SET have no row: the first makes the task fail as unknown work,
        // the second is handled by its own branches. A new kind needs a row here, and one in
        // SET_MEMBERS if sets may list it.
        constexpr Completion COMPLETIONS[] = {
            {RESOURCE_WORK_CAMERA, &completeCameras},
            {RESOURCE_WORK_BLEND_STATE, &completeResources<BlendStateKind>},
            {RESOURCE_WORK_DEPTH_STENCIL_STATE, &completeResources<DepthStencilStateKind>},
            {RESOURCE_WORK_RASTER_STATE, &completeResources<RasterStateKind>},
            {RESOURCE_WORK_SAMPLER, &completeResources<SamplerKind>},
            {RESOURCE_WORK_TEXTURE, &completeResources<TextureKind>},
            {RESOURCE_WORK_BUFFER, &completeResources<BufferKind>},
            {RESOURCE_WORK_SHADER, &completeResources<ShaderKind>},
            {RESOURCE_WORK_PROGRAM, &completeResources<ProgramKind>},
            {RESOURCE_WORK_MESH, &completeResources<MeshKind>},
            {RESOURCE_WORK_COMPOSITOR, &completeCompositors},
            {RESOURCE_WORK_NODE, &completeNodes},
        };

        // Returns null for a type without a row. onAsyncWork relies on that to reject unknown
        // work.
        const Completion* completionOf(RESOURCE_WORK_TYPE workType)
        {
            for (const Completion& completion : COMPLETIONS)
                if (completion.workType == workType)
                    return &completion;
            return nullptr;
        }

        // Ties an array name in the set file to the query getter that switches it on and to the
        // work type its paths are requested as.
        struct SetMember
        {
            const char* key;
            // Called on a ResourceSetLoadQuery, so that class has to be, or derive from,
            // ResourceSetKindSelection.
            bool (ResourceSetKindSelection::*selected)() const;
            RESOURCE_WORK_TYPE workType;
        };

        // In the order the entries are requested. Render queues are read by the synchronous load only.
        constexpr SetMember SET_MEMBERS[] = {
            {"cameras", &ResourceSetKindSelection::getCameras, RESOURCE_WORK_CAMERA},
            {"blendStates", &ResourceSetKindSelection::getBlendState, RESOURCE_WORK_BLEND_STATE},
            {"depthStencilStates", &ResourceSetKindSelection::getDepthStencilState, RESOURCE_WORK_DEPTH_STENCIL_STATE},
            {"rasterStates", &ResourceSetKindSelection::getRasterState, RESOURCE_WORK_RASTER_STATE},
            {"samplers", &ResourceSetKindSelection::getSamplers, RESOURCE_WORK_SAMPLER},
            {"textures", &ResourceSetKindSelection::getTextures, RESOURCE_WORK_TEXTURE},
            {"meshes", &ResourceSetKindSelection::getMeshes, RESOURCE_WORK_MESH},
            {"buffers", &ResourceSetKindSelection::getBuffers, RESOURCE_WORK_BUFFER},
            {"shaderPrograms", &ResourceSetKindSelection::getShaderPrograms, RESOURCE_WORK_PROGRAM},
            {"shaders", &ResourceSetKindSelection::getShaders, RESOURCE_WORK_SHADER},
            {"compositors", &ResourceSetKindSelection::getCompositors, RESOURCE_WORK_COMPOSITOR},
            {"scenes", &ResourceSetKindSelection::getScene, RESOURCE_WORK_NODE},
        };
    }

    // The callback is a plain pointer that is never deleted here. A set passes it on to the tasks
    // of its entries, so it has to outlive those as well as this task.
    ResourceTask::ResourceTask(RESOURCE_WORK_TYPE workType, const qvMemory::StringView& path, ResourceSaveLoadCallback* callback)
    : _workType(workType)
    , _path(path)
    , _callback(callback)
    {
    }

    ResourceTask::~ResourceTask() = default;

    // Has to be called before the worker step, which reads the query. A set task without one uses
    // a default-constructed query.
    void ResourceTask::setQuery(const ResourceSetLoadQuery& query) { _query.reset(new ResourceSetLoadQuery(query)); }

    // Only records results and failures; the callback is not called from this step.
    void ResourceTask::onAsyncWork()
    {
        if (_workType == RESOURCE_WORK_RESOURCE_SET)
            _readResourceSet();
        else if (completionOf(_workType) != nullptr)
            _readDeclaration();
        else
            _fail("Unknown work submitted for a ResourceTask.");
    }

    void ResourceTask::onSync()
    {
        // A failed worker step skips the completion. This also protects the lookup below: a type
        // without a table row has already failed in onAsyncWork, so completionOf cannot return
        // null here.
        if (!_failed)
        {
            if (_workType == RESOURCE_WORK_RESOURCE_SET)
                _requestEntries();
            else
                completionOf(_workType)->complete(*this);
        }
        // Tested again because the completion itself can fail the task, for instance when imported
        // finds that nothing was loaded.
        if (!_failed)
            return;
        logReasons("Error while importing ressource declaration. See reasons :", _errors);
        if (_callback != nullptr)
            _callback->onLoadFailed(_path);
    }

    // Searches in recording order and moves out the first image that has this path and a known
    // format. Entries whose file was empty stay in the list but are passed over.
    qvImages::Image ResourceTask::takeDecodedImage(const qvMemory::StringView& path)
    {
        for (DecodedImage& decoded : _decodedImages)
            if (decoded.path == path && decoded.image.getFormat() != qvImages::UNKNOWN_PIXEL_FORMAT)
                return std::move(decoded.image);
        return qvImages::Image();
    }

    // Appends, so reasons recorded earlier are kept. The task counts as failed even when the list
    // is empty.
    void ResourceTask::fail(std::vector<qvMemory::String> errors)
    {
        for (qvMemory::String& error : errors)
            _errors.push_back(std::move(error));
        _failed = true;
    }

    void ResourceTask::_fail(const qvMemory::String& error) { fail({error}); }

    // A file that gives no tree is not failed here. The parsed result is kept as it is, and the
    // import in the completion decides the outcome.
    void ResourceTask::_readDeclaration()
    {
        const qvExport::ReadingFile reading(_path);
        _parsed = parseDeclaration(ContentLoader::inputDataStr(_path));
        if (_workType == RESOURCE_WORK_TEXTURE)
            _decodeImages();
    }

    void ResourceTask::_decodeImages()
    {
        // The tree stays owned by _parsed, because the completion still has to import from it.
        qvExport::Node* root = _parsed.parsed.root.get();
        if (root == nullptr)
            return;
        // A declaration may be a single object or an array of them: an object gives one entry, an
        // array of three gives three, and any other root gives none.
        std::vector<qvExport::Node*> entries;
        if (root->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
            entries.push_back(root);
        else if (root->getNodeNature() == qvExport::NODE_NATURE_ARRAY)
            for (unsigned int i = 0; i < root->getArraySize(); ++i)
                entries.push_back(root->getArrayElement(i));
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        for (qvExport::Node* entry : entries)
        {
            const qvMemory::StringView path = TextureKind::imageToRead(entry);
            if (path.empty())
                continue;
            // The absolute path serves only for reading. The entry below records the path as the
            // declaration writes it, since takeDecodedImage is later asked with the texture's own
            // path.
            const qvMemory::Buffer bytes = files.loadFileIntoMemory(files.getAbsoluteFromWorkingDir(path), false);
            // Rows aligned for the upload, an opaque alpha where the file has none, RGB order.
            const qvImages::AlignmentDescriptor layout{256, 1, 2, true, true};
            _decodedImages.push_back(
                {qvMemory::String(path), bytes.empty() ? qvImages::Image()
                                                       : qvImages::CompositeEncoder::decode(
                                                             qvMemory::BufferView<unsigned char>(bytes.getData(), bytes.getSize()), layout)});
        }
    }

    // Turns the set file into _entries, _refusedEntries and _compositorName. Nothing is requested
    // yet; _requestEntries does that in the completion.
    void ResourceTask::_readResourceSet()
    {
        const qvExport::ReadingFile reading(_path);
        // Unlike _parsed, this tree ends with the function, so every path and name needed later is
        // copied into a String of the task.
        const qvExport::ExporterLoadResult parsed = ContentLoader::inputData(_path);
        qvExport::Node* root = parsed.root.get();
        if (root == nullptr)
            return _fail(qvMemory::String("Error while parsing ") + _path + ". Aborting.");
        if (root->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
            return _fail(qvMemory::String("Json file is not an object : ") + _path + ". Aborting.");
        const ResourceSetLoadQuery query = _query ? *_query : ResourceSetLoadQuery();
        for (const SetMember& member : SET_MEMBERS)
        {
            // An array is looked up only if the query selects its kind. An unselected kind and an
            // absent array are both skipped without an error.
            qvExport::Node* paths = (query.*member.selected)() ? declaration::arrayMember(root, member.key) : nullptr;
            if (paths == nullptr)
                continue;
            for (unsigned int i = 0; i < paths->getArraySize(); ++i)
            {
                // An element that yields no string node is dropped silently, while a path that
                // leaves the folder is remembered for the log.
                qvExport::Node* element = paths->getArrayElement(i, qvExport::NODE_VALUE_TYPE_STRING);
                if (element == nullptr)
                    continue;
                // What a set names is read only inside the working folder.
                if (ModelFilePaths::staysInsideFolder(element->getValueAsString()))
                    _entries.push_back({member.workType, qvMemory::String(element->getValueAsString())});
                else
                    _refusedEntries.push_back(qvMemory::String(element->getValueAsString()));
            }
        }
        qvExport::Node* rendering = root->getMemberValue("rendering", qvExport::NODE_NATURE_OBJECT);
        qvExport::Node* defaultName = rendering != nullptr ? stringMember(rendering, "defaultCompositor") : nullptr;
        // When the query does not ask for the default compositor, or the file names none, a name
        // given earlier through setCompositorName stays in force.
        if (query.getDefaultCompositor() && defaultName != nullptr)
            _compositorName = defaultName->getValueAsString();
    }

    void ResourceTask::_requestEntries()
    {
        // Refused entries are only logged. They do not fail the set, and the remaining entries are
        // still requested.
        for (const qvMemory::String& refused : _refusedEntries)
            log(qvMemory::String("Resource set entry refused, it leaves the working folder : ") + refused);
        // Sent before any entry is submitted, and also when the count is zero. It counts accepted
        // files, not objects: three listed paths with one refused give 2, yet one file holding
        // four samplers can lead to four onResourceLoaded calls.
        if (_callback != nullptr)
            _callback->onEntryCount(_entries.size());
        AsyncWorker& worker = AsyncWorker::getInstanceRef();
        for (const Entry& entry : _entries)
        {
            // The work type comes from SET_MEMBERS, which has no row for sets, so a set cannot
            // request another set. Each task fails or succeeds alone; a path listed twice is
            // requested twice.
            qvMemory::UniquePtr<ResourceTask> task(new ResourceTask(entry.workType, entry.path, _callback));
            // Gives completeCompositors the name to compare with. It has to be set before the
            // submission, since ownership of the task then passes to the worker and the local
            // pointer must no longer be used.
            if (entry.workType == RESOURCE_WORK_COMPOSITOR)
                task->setCompositorName(_compositorName);
            worker.askForResourceWork(std::move(task));
        }
    }
}
