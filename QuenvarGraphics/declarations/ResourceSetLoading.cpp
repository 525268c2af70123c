// Reading of resource-set files: each listed declaration file loaded, kind by kind in a fixed order.

#include <QuenvarGraphics/resources/ResourceManager.h>

#include <QuenvarExport/JsonExporter.h>
#include <QuenvarExport/ReadingFile.h>
#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/DeclarationFolder.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/declarations/ResourceDeclAugmentCallback.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarResources/ResourceManager.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

QV_DEFINE_SINGLETON(qvGraphics::ResourceManager);

namespace qvGraphics
{
    namespace
    {
        using Tree = qvExport::Node;
        using Augment = ResourceDeclAugmentCallback;

        void log(const qvMemory::StringView& message, const char* source) { LogManager::getInstanceRef().log(message, source); }

        // Logs the texts of a load without looking at its status, so a file that gave some objects
        // and some errors still reports the errors.
        template <class T>
        void logErrors(const ContentLoadResult<T>& loaded)
        {
            for (const qvMemory::String& text : loaded._errors)
                log(text, "ResourceManager");
        }

        // What a set names is read only inside the set's own folder, as the declarations' own file paths.
        bool isReadable(const qvMemory::StringView& path)
        {
            // Judged on the entry as the set file holds it, before the set's folder is put to it.
            if (ModelFilePaths::staysInsideFolder(path))
                return true;
            log(qvMemory::String("Resource set entry refused, it leaves the working folder : ") + path, "ResourceManager");
            return false;
        }

        bool fileExists(const qvMemory::StringView& path)
        {
            // The path is relative to the working folder and is made absolute before the file
            // system is asked.
            qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
            return files.checkFileExists(files.getAbsoluteFromWorkingDir(path));
        }

        // Every object the file gave, in order, whatever its status; then its texts.
        template <class T>
        void takeLoaded(ContentLoadResult<T> loaded, std::vector<T*>& list)
        {
            // Appends rather than replaces, so several files of one kind end up in one list, in
            // the order of their entries.
            list.insert(list.end(), loaded._objects.begin(), loaded._objects.end());
            logErrors(loaded);
        }

        // The same, each object first hooked with the set's entry that named the file.
        template <class T>
        void takeHooked(ContentLoadResult<T> loaded, std::vector<T*>& list, Augment* callback, void (Augment::*hook)(T*, Tree*),
                        Tree* element)
        {
            // The hooks have to run before the move below, which gives the object list away. Every
            // object of one file gets the same node: a mesh file holding three meshes calls the
            // hook three times with the one string entry that named it.
            if (callback != nullptr)
                for (T* object : loaded._objects)
                    (callback->*hook)(object, element);
            takeLoaded(std::move(loaded), list);
        }

        // A texture file's entries one by one, so that the hook sees each entry's own declaration.
        void loadTextures(const qvMemory::StringView& path, Augment* callback, std::vector<Texture*>& list)
        {
            // Kept alive for the whole function, so it spans both the parsing and the import of
            // the entries.
            const qvExport::ReadingFile reading(path);
            // The tree belongs to this result; the root and the entries below are borrowed from it
            // and must not outlive it.
            const qvExport::ExporterLoadResult parsed = ContentLoader::inputData(path);
            Tree* root = parsed.root.get();
            // A file that does not parse adds no texture and leaves the rest of the set to load;
            // it is not put among the unread files.
            if (root == nullptr)
                return;
            // Returning from this lambda gives up a single entry, so one bad texture does not stop
            // those after it in the file.
            auto import = [&](Tree* entry) {
                ContentLoadResult<Texture> loaded = ContentLoader::processTextureTree(entry, true);
                if (loaded._status != 0)
                {
                    logErrors(loaded);
                    return;
                }
                // Relies on a status of 0 coming with at least one object, since front() needs a
                // list that is not empty. The object itself may still be null, which the next
                // check handles.
                Texture* texture = loaded._objects.front();
                if (texture == nullptr)
                    return;
                if (callback != nullptr)
                    callback->onTexture(texture, entry);
                // Reached after the hook, so the host has seen the texture before it appears in
                // the result.
                list.push_back(texture);
            };
            // A file may hold one texture as an object or several as an array. A root of another
            // nature gives nothing and logs nothing here.
            if (root->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
                import(root);
            else if (root->getNodeNature() == qvExport::NODE_NATURE_ARRAY)
                for (unsigned int i = 0; i < root->getArraySize(); ++i)
                    import(root->getArrayElement(i));
        }

        // One kind of the set: the member of the root that lists its files, whether the query
        // wants it, and how one such file is loaded. The load function gets the entry's node for
        // the hooks and the resolved path for reading.
        struct LoadStep
        {
            const char* member;
            bool selected;
            std::function<void(Tree* element, const qvMemory::StringView& path)> load;
        };
    }

    // Parses the set, then runs one step per kind over the files it lists, and applies the default
    // compositor last. A bad entry is logged and skipped, so the result can be partial;
    // getUnreadFiles() tells which named files were refused or not found. When the set file itself
    // cannot be used, the log is the sole sign of it, as the result is merely empty.
    void ResourceManager::loadResourceSetDescFileSync(const ResourceSetLoadQuery& query, ResourceSetLoadResult& result)
    {
        // Done before anything can return early, so a failed load leaves an empty result instead
        // of the objects of an earlier one.
        result.clear();
        const qvExport::ReadingFile reading(query.getPath());
        const qvExport::ExporterLoadResult parsed = ContentLoader::inputData(query.getPath());
        Tree* root = parsed.root.get();
        const char* source = "ResourceManager::loadResourceDescFile";
        if (root == nullptr)
        {
            log(qvMemory::String("Error while parsing ") + query.getPath() + ". Aborting.", source);
            return;
        }
        // The kinds are looked up by member name, which needs an object at the root; a bare array
        // of file names is refused.
        if (root->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
        {
            log(qvMemory::String("Json file is not an object : ") + query.getPath() + ". Aborting.", source);
            return;
        }

        // The set's entries and every path its files hold are relative to the set's own folder.
        const DeclarationFolder folder(query.getPath());
        using C = ContentLoader;
        Augment* callback = query.getAugmentCallback();
        // The order of this table is the load order, whatever order the set file uses. Programs
        // precede the shaders that use them, and render queues come last, after the meshes and
        // scenes. The functions capture the result and the callback by reference, so the table
        // must not outlive this call.
        const std::vector<LoadStep> steps = {
            {"cameras", query.getCameras(),
             [&](Tree* e, const qvMemory::StringView& p) { takeHooked(C::loadCameraDeclaration(p), result.getCameras(), callback, &Augment::onCamera, e); }},
            {"blendStates", query.getBlendState(),
             [&](Tree*, const qvMemory::StringView& p) { takeLoaded(C::loadBlendStateDeclaration(p, true), result.getBlendStates()); }},
            {"depthStencilStates", query.getDepthStencilState(),
             [&](Tree*, const qvMemory::StringView& p) {
                 // The state kinds, samplers, buffers, programs, compositors and scenes have no
                 // hook in the augment interface, so their steps ignore the entry's node.
                 takeLoaded(C::loadDepthStencilStateDeclaration(p, true), result.getDepthStencilStates());
             }},
            {"rasterStates", query.getRasterState(),
             [&](Tree*, const qvMemory::StringView& p) { takeLoaded(C::loadRasterStateDeclaration(p, true), result.getRasterStates()); }},
            {"samplers", query.getSamplers(),
             [&](Tree*, const qvMemory::StringView& p) { takeLoaded(C::loadSamplerDeclaration(p, true), result.getSamplers()); }},
            {"textures", query.getTextures(),
             [&](Tree*, const qvMemory::StringView& p) { loadTextures(p, callback, result.getTextures()); }},
            {"meshes", query.getMeshes(),
             [&](Tree* e, const qvMemory::StringView& p) { takeHooked(C::loadMeshDeclaration(p, true), result.getMeshes(), callback, &Augment::onMesh, e); }},
            {"buffers", query.getBuffers(),
             [&](Tree*, const qvMemory::StringView& p) { takeLoaded(C::loadBufferDeclaration(p, true), result.getBuffers()); }},
            {"shaderPrograms", query.getShaderPrograms(),
             [&](Tree*, const qvMemory::StringView& p) { takeLoaded(C::loadShaderProgramDeclaration(p, true), result.getPrograms()); }},
            {"shaders", query.getShaders(),
             [&](Tree* e, const qvMemory::StringView& p) {
                 // The shader hook gets the set's string entry, not the shader's own declaration;
                 // of the hooked kinds, textures alone get the latter.
                 takeHooked(C::loadShaderDeclaration(p, true), result.getShaders(), callback, &Augment::onShader, e);
             }},
            {"compositors", query.getCompositors(),
             [&](Tree*, const qvMemory::StringView& p) { takeLoaded(C::loadCompositorDeclaration(p), result.getCompositors()); }},
            {"scenes", query.getScene(),
             [&](Tree*, const qvMemory::StringView& p) { takeLoaded(C::loadNodeDeclaration(p), result.getScenes()); }},
            {"renderQueues", query.getRenderQueues(),
             [&](Tree* e, const qvMemory::StringView& p) {
                 takeHooked(C::loadRenderQueueDeclaration(p), result.getRenderQueues(), callback, &Augment::onRenderQueue, e);
             }},
        };
        for (const LoadStep& step : steps)
        {
            // A kind that is not selected is treated like one the set lacks: its member is not
            // even looked at, so a malformed one goes unreported.
            Tree* member = step.selected ? declaration::arrayMember(root, step.member) : nullptr;
            if (member == nullptr)
                continue;
            for (unsigned int i = 0; i < member->getArraySize(); ++i)
            {
                // Asking for a string makes an element of another type come back as null, so one
                // test covers both.
                Tree* element = member->getArrayElement(i, qvExport::NODE_VALUE_TYPE_STRING);
                if (element == nullptr)
                {
                    // Names the exact place for whoever edits the set: the third entry of "meshes"
                    // is reported as "meshes[2]". There is no file name to record, so the unread
                    // list stays as it is.
                    declaration::logRefusedMember(root, qvMemory::String(step.member) + "[" + std::to_string(i).c_str() + "]",
                                                  "a file name");
                    continue;
                }
                // Must precede fromStored() and the existence check, so that a refused path is
                // neither resolved nor looked up on disk.
                if (!isReadable(element->getValueAsString()))
                {
                    // Recorded as the set spells it, because a refused entry is not resolved; the
                    // missing files below are recorded with their resolved path.
                    result.getUnreadFiles().push_back(element->getValueAsString());
                    continue;
                }
                // Turns the stored entry, relative to the set's folder, into a path for the
                // working folder. It depends on the DeclarationFolder object above still being in
                // scope.
                const qvMemory::String file = DeclarationFolder::fromStored(element->getValueAsString());
                if (!fileExists(file))
                {
                    log(qvMemory::String("Resource set entry not found, nothing of it is loaded : ") + file, source);
                    // The caller can tell an incomplete set by this list, while the loop goes on
                    // with the next entry.
                    result.getUnreadFiles().push_back(file);
                    continue;
                }
                // Errors found inside the file reach the log, not the unread list, which covers
                // refused and missing files.
                step.load(element, file);
            }
        }

        // The default compositor is settled after all steps, so a compositor the set itself
        // declares is already registered and is found by its name. A set without "rendering"
        // leaves the current default in place.
        Tree* rendering = root->getMemberValue("rendering", qvExport::NODE_NATURE_OBJECT);
        Tree* defaultName = rendering != nullptr ? declaration::stringMember(rendering, "defaultCompositor") : nullptr;
        if (query.getDefaultCompositor() && defaultName != nullptr)
        {
            CompositorManager& compositors = CompositorManager::getInstanceRef();
            Compositor* compositor = compositors.createOrRetrieve(defaultName->getValueAsString());
            // Changes the manager's default for the whole program, not just the result of this
            // load.
            compositors.setDefaultCompositor(compositor);
            result.setDefaultCompositor(compositor);
        }
    }
}
