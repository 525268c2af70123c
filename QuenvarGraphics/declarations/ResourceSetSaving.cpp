// Writing of resource-set files: the main file lists each kind's declaration files; the objects that have
// none of their own go into one side file per kind beside it.

#include <QuenvarExport/Node.h>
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
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/declarations/ResourceDeclAugmentCallback.h>
#include <QuenvarGraphics/resources/ResourceManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarResources/ResourceManager.h>

#include <algorithm>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace qvGraphics
{
    namespace
    {
        using Tree = qvExport::Node;
        using Augment = ResourceDeclAugmentCallback;
        using SideWrites = std::vector<std::function<bool()>>;

        // The set's path without its extension: only a "." of the file name counts, so that a dotted
        // folder ("old.sets/project") keeps its name.
        qvMemory::String sideFileBase(const qvMemory::StringView& path)
        {
            // Scans backwards for the last dot of the file name. "sets/level.json" has its dot at
            // index 10, so the first 10 characters, "sets/level", remain; "a.b.json" gives "a.b".
            const char* text = path.getData();
            size_t cut = path.getSize();
            // The counter stays one above the index it reads, so the unsigned value stops at 0
            // without wrapping, and an empty path skips the loop.
            for (size_t i = path.getSize(); i > 0; --i)
            {
                const char c = text[i - 1];
                // Reaching a separator first means the file name has no dot: the cut stays at the
                // full size and the path is returned whole.
                if (c == '/' || c == '\\')
                    break;
                if (c == '.')
                {
                    cut = i - 1;
                    break;
                }
            }
            return qvMemory::String(text, cut);
        }

        // Tells at compile time whether a class has getResourceName(). This general form answers
        // no; the specialisation below is preferred when the call compiles for the class.
        template <class T, class = void>
        struct HasResourceName : std::false_type
        {
        };
        template <class T>
        struct HasResourceName<T, std::void_t<decltype(std::declval<T&>().getResourceName())>> : std::true_type
        {
        };

        // Gives one sort key for resources and for classes that have just getName(). The branch
        // must be if constexpr: with a plain if, both calls would have to compile for every class.
        // A class with both names uses its resource name.
        template <class T>
        qvMemory::StringView nameOf(T* object)
        {
            if constexpr (HasResourceName<T>::value)
                return object->getResourceName();
            else
                return object->getName();
        }

        // The visible objects of a manager, by name: the registry's own order changes from run to run, and
        // saving an unchanged set must change no file.
        template <class T, class Manager>
        std::vector<T*> listed(Manager& manager)
        {
            std::vector<T*> objects;
            // The first null ends the walk, so this relies on getByIndex() giving null past the
            // last visible object and not in between.
            for (unsigned int i = 0; T* object = manager.getByIndex(i); ++i)
                objects.push_back(object);
            // Compares character by character, with no regard to language or case: "Zeta" comes
            // before "alpha". Objects of equal names keep the order the manager gave them.
            std::stable_sort(objects.begin(), objects.end(), [](T* first, T* second) {
                const qvMemory::StringView a = nameOf(first);
                const qvMemory::StringView b = nameOf(second);
                return std::lexicographical_compare(a.getData(), a.getData() + a.getSize(), b.getData(),
                                                    b.getData() + b.getSize());
            });
            return objects;
        }

        // A kind as the main file and its side file hold it.
        template <class T>
        struct SavedKind
        {
            // The member of the main file that lists this kind's files; it has to match the name
            // in the loader's step table, or the kind is not read back.
            const char* member;
            // Added to the set's base path to name the side file: "sets/level" and "_meshes.qvme"
            // give "sets/level_meshes.qvme".
            const char* suffix;
            std::vector<T*> objects;
            // The object's own declaration file, or empty when it goes to the side file.
            std::function<qvMemory::StringView(T*)> ownFile;
            // Null for kinds the augment interface has no hook for.
            void (Augment::*hook)(T*, Tree*);
        };

        // Lists one kind in the main tree at once, but merely queues the writing of its side file.
        // With A keeping a file of its own and B and C keeping none, the member lists A's file and
        // the side file, and the queued write holds B and C.
        template <class T>
        void place(Tree& root, const qvMemory::String& base, SavedKind<T> kind, Augment* callback, SideWrites& sideWrites)
        {
            // A kind with no objects, or one not selected, gets no member at all, and its side
            // file is not touched.
            if (kind.objects.empty())
                return;
            Tree* member = root.addMember(kind.member);
            member->setAsArray();
            const qvMemory::String sidePath = base + kind.suffix;
            std::vector<T*> side;
            for (T* object : kind.objects)
            {
                // An empty function means that this kind keeps no files of its own, so each object
                // goes to the side file.
                const qvMemory::StringView own = kind.ownFile ? kind.ownFile(object) : qvMemory::StringView();
                // An object may have the side file itself as its path, as after loading a set
                // saved earlier. Listing that as its own file would leave the side file unwritten
                // and lose changes to the object, so it is gathered with the side objects again.
                if (!own.empty() && !(own == qvMemory::StringView(sidePath)))
                {
                    // The object's own file is referenced, not rewritten: saving a set does not
                    // save changes made to such an object.
                    member->addElement()->setAsString(DeclarationFolder::toStored(own));
                    continue;
                }
                // The side file is listed once, when its first object turns up, however many
                // follow.
                if (side.empty())
                    member->addElement()->setAsString(DeclarationFolder::toStored(sidePath));
                side.push_back(object);
            }
            // When every object has its own file, no side file is written.
            if (side.empty())
                return;
            // Copied out because the lambda runs after this function has returned and its
            // parameter is gone. The lambda holds its own copies of the list, path and pointers,
            // but the objects are borrowed and must live until the write runs.
            void (Augment::*hook)(T*, Tree*) = kind.hook;
            sideWrites.push_back([side, sidePath, callback, hook] {
                Tree tree;
                tree.setAsArray();
                for (T* object : side)
                {
                    Tree* entry = tree.addElement();
                    // Exported before the hook runs, so the host adds its data to an entry that is
                    // already filled in.
                    object->exportClassToTree(entry);
                    if (callback != nullptr && hook != nullptr)
                        (callback->*hook)(object, entry);
                }
                return ContentLoader::saveTreeDeclaration(&tree, sidePath);
            });
        }

        // The kinds that may keep a declaration file of their own.
        template <class T>
        std::function<qvMemory::StringView(T*)> resourcePathUnless(bool compressed)
        {
            // The null pointer becomes an empty std::function, which place() reads as "everything
            // into the side file".
            if (compressed)
                return nullptr;
            return [](T* object) { return object->getResourcePath(); };
        }
    }

    // Builds the main tree kind by kind through place(), which also collects the side file writes,
    // then writes the main file and after it the side files. True means that every one of them was
    // written. The DeclarationFolder object must live until the end, since the side files are
    // exported as late as the last loop.
    bool ResourceManager::saveResourceSetDescFile(const ResourceSetSaveQuery& query)
    {
        const qvMemory::String base = sideFileBase(query.getPath());
        // The entries and every path the side files hold are written relative to the set's own folder,
        // which is made when it does not exist yet (the set's files go nowhere else).
        const DeclarationFolder folder(query.getPath());
        qvResources::ResourceManager& files = qvResources::ResourceManager::getInstanceRef();
        // Read after the folder object above is made, so it gives the set's folder. An empty one
        // needs no making.
        const qvMemory::String setFolder = DeclarationFolder::current();
        // checkFolderExists() is called for its effect of making the folder; its result is not
        // used, so a failure shows up when the files are written. It gets the path of the set
        // file, not of the folder.
        if (!setFolder.empty() && !files.checkFileExists(files.getAbsoluteFromWorkingDir(setFolder)))
            files.checkFolderExists(files.getAbsoluteFromWorkingDir(query.getPath()));
        const bool compressed = query.getCompressDecl();
        Augment* callback = query.getAugmentCallback();
        Tree root;
        SideWrites sideWrites;
        // Gives the list, or an empty one of the same type when the kind is not selected. The
        // argument is evaluated either way, so a deselected kind is still listed and sorted, then
        // dropped.
        auto when = [](bool selected, auto objects) { return selected ? objects : decltype(objects)(); };

        // The order of these calls sets the order of members in the main file. It does not bind
        // the loader, which finds each kind by name and follows its own order.
        place<Sampler>(root, base,
                       {"samplers", "_samplers.qvsa", when(query.getSamplers(), listed<Sampler>(SamplerManager::getInstanceRef())),
                        resourcePathUnless<Sampler>(compressed), nullptr},
                       callback, sideWrites);
        // A texture read from an image has that image as its path: its declaration has no file of its own.
        std::function<qvMemory::StringView(Texture*)> textureFile;
        // When compressed, the function stays empty, which sends every texture to the side file.
        // Otherwise a texture read from an image answers with an empty path and goes there alone,
        // while others are listed by their declaration file.
        if (!compressed)
            textureFile = [](Texture* texture) { return texture->isFromFile() ? qvMemory::StringView() : texture->getResourcePath(); };
        place<Texture>(root, base,
                       {"textures", "_textures.qvte", when(query.getTextures(), listed<Texture>(TextureManager::getInstanceRef())),
                        textureFile, &Augment::onTexture},
                       callback, sideWrites);
        place<Buffer>(root, base,
                      {"buffers", "_buffers.qvbu", when(query.getBuffers(), listed<Buffer>(BufferManager::getInstanceRef())),
                       resourcePathUnless<Buffer>(compressed), nullptr},
                      callback, sideWrites);
        // Programs have no function for an own file, so they go to the side file with or without
        // compression, as do compositors, meshes, scenes, cameras and render queues.
        place<Program>(root, base,
                       {"shaderPrograms", "_programs.qvpr",
                        when(query.getShaderPrograms(), listed<Program>(ProgramManager::getInstanceRef())), nullptr, nullptr},
                       callback, sideWrites);
        // A shader without a program is only a name a render info refers to: its loader refuses such an
        // entry, and the reference makes it again.
        std::vector<Shader*> shaders;
        // Filtered before place(), so that a set whose shaders all lack a program gets no
        // "shaders" member.
        for (Shader* shader : when(query.getShaders(), listed<Shader>(ShaderManager::getInstanceRef())))
            if (shader->getProgram() != nullptr)
                shaders.push_back(shader);
        place<Shader>(root, base, {"shaders", "_shaders.qvsh", shaders, resourcePathUnless<Shader>(compressed), &Augment::onShader},
                      callback, sideWrites);
        place<Compositor>(root, base,
                          {"compositors", "_compositors.qvco",
                           when(query.getCompositors(), listed<Compositor>(CompositorManager::getInstanceRef())), nullptr, nullptr},
                          callback, sideWrites);

        place<Mesh>(root, base,
                    {"meshes", "_meshes.qvme", when(query.getMeshes(), listed<Mesh>(MeshManager::getInstanceRef())), nullptr,
                     &Augment::onMesh},
                    callback, sideWrites);

        // A node given by the query is saved alone, even if it has a parent. Without one, each
        // visible node that has no parent is taken as a scene root, in order of name.
        std::vector<qvGraphics::Node*> scenes;
        if (query.getScene() && query.getNode() != nullptr)
            scenes.push_back(query.getNode());
        else if (query.getScene())
            for (qvGraphics::Node* node : listed<qvGraphics::Node>(NodeManager::getInstanceRef()))
                if (node->getParentNode() == nullptr)
                    scenes.push_back(node);
        place<qvGraphics::Node>(root, base, {"scenes", "_scene.qvsc", scenes, nullptr, nullptr}, callback, sideWrites);

        place<BlendState>(root, base,
                          {"blendStates", "_blendStates.qvbs",
                           when(query.getBlendState(), listed<BlendState>(BlendStateManager::getInstanceRef())),
                           resourcePathUnless<BlendState>(compressed), nullptr},
                          callback, sideWrites);
        place<DepthStencilState>(root, base,
                                 {"depthStencilStates", "_depthStencilStates.qvds",
                                  when(query.getDepthStencilState(), listed<DepthStencilState>(DepthStencilStateManager::getInstanceRef())),
                                  resourcePathUnless<DepthStencilState>(compressed), nullptr},
                                 callback, sideWrites);
        place<RasterState>(root, base,
                           {"rasterStates", "_rasterStates.qvrs",
                            when(query.getRasterState(), listed<RasterState>(RasterStateManager::getInstanceRef())),
                            resourcePathUnless<RasterState>(compressed), nullptr},
                           callback, sideWrites);
        place<Camera>(root, base,
                      {"cameras", "_cameras.qvca", when(query.getCameras(), listed<Camera>(CameraManager::getInstanceRef())), nullptr,
                       &Augment::onCamera},
                      callback, sideWrites);
        // A queue without entities draws nothing worth keeping. The hidden default queue is the set's too
        // when it draws something: its loader fills it back by name.
        std::vector<RenderQueue*> queues;
        RenderQueueManager& queueManager = RenderQueueManager::getInstanceRef();
        // Fetched by name because a hidden queue does not turn up in the listing below. The test
        // for being hidden keeps a visible default queue from being saved twice, once here and
        // once from the listing.
        RenderQueue* defaultQueue = queueManager.get(RenderQueueManager::DEFAULT_RENDER_QUEUE);
        if (query.getRenderQueues() && defaultQueue != nullptr && defaultQueue->getHidden() && defaultQueue->getEntityCount() != 0)
            queues.push_back(defaultQueue);
        for (RenderQueue* queue : when(query.getRenderQueues(), listed<RenderQueue>(queueManager)))
            if (queue->getEntityCount() != 0)
                queues.push_back(queue);
        place<RenderQueue>(root, base, {"renderQueues", "_renderQueues.qvrq", queues, nullptr, &Augment::onRenderQueue}, callback,
                           sideWrites);

        Compositor* defaultCompositor = CompositorManager::getInstanceRef().getDefaultCompositor();
        // The built-in compositor is left out, so such a set has no "rendering" member and loading
        // it does not touch the default then in use.
        if (query.getDefaultCompositor() && defaultCompositor != nullptr &&
            !(defaultCompositor->getResourceName() == qvMemory::StringView("QUENVAR_DEFAULT_COMPOSITOR")))
            root.addMember("rendering")->addMember("defaultCompositor")->setAsString(defaultCompositor->getResourceName());

        // The main file goes first, and a failure does not keep the side files from being written.
        bool saved = ContentLoader::saveTreeDeclaration(&root, query.getPath());
        // The write stands on the left of && so that it runs even after an earlier failure; the
        // other way round, the first failure would skip all later side files.
        for (const std::function<bool()>& write : sideWrites)
            saved = write() && saved;
        return saved;
    }
}
