// Each kind's differences on the shared declaration road: its texts and how an entry finds its object.

#include <QuenvarGraphics/BlendState.h>
#include <QuenvarGraphics/BlendStateManager.h>
#include <QuenvarGraphics/Buffer.h>
#include <QuenvarGraphics/BufferManager.h>
#include <QuenvarGraphics/Camera.h>
#include <QuenvarGraphics/CameraManager.h>
#include <QuenvarGraphics/Compositor.h>
#include <QuenvarGraphics/CompositorManager.h>
#include <QuenvarGraphics/CompositorNode.h>
#include <QuenvarGraphics/ContentLoader.h>
#include <QuenvarGraphics/DeclarationReader.h>
#include <QuenvarGraphics/DepthStencilState.h>
#include <QuenvarGraphics/DepthStencilStateManager.h>
#include <QuenvarGraphics/ModelFilePaths.h>
#include <QuenvarGraphics/Node.h>
#include <QuenvarGraphics/NodeManager.h>
#include <QuenvarGraphics/RasterState.h>
#include <QuenvarGraphics/RasterStateManager.h>
#include <QuenvarGraphics/RenderContext.h>
#include <QuenvarGraphics/RenderContextManager.h>
#include <QuenvarGraphics/RenderQueue.h>
#include <QuenvarGraphics/RenderQueueManager.h>
#include <QuenvarGraphics/Sampler.h>
#include <QuenvarGraphics/SamplerManager.h>
#include <QuenvarGraphics/Texture.h>
#include <QuenvarGraphics/TextureManager.h>

namespace qvGraphics
{
    namespace
    {
        using namespace declaration;
        using qvExport::Node;

        // Ties an object type to a policy, After, by inheriting from it. The kind gets its
        // Argument type from that base, and the operations generated at the end of the namespace
        // use KIND::Argument and KIND::Object in their signatures. A new kind supplies its own
        // texts and obtain function on top of this.
        template <class T, class After, bool EmptyArrayFails = true>
        struct KindOf : After
        {
            using Object = T;
            // True unless a kind says otherwise. TextureKind alone passes false, so a change of
            // the default would reach all the other kinds.
            static constexpr bool emptyArrayFails = EmptyArrayFails;
        };

        // Compositor nodes belong to the compositor given beside the declaration.
        struct AddedToParent
        {
            using Argument = Compositor*;
            // Has nothing to do: the node already joined its compositor when
            // CompositorNodeKind::obtain called addNode. The function stays so that this policy
            // offers the same hook for any object type.
            template <class T>
            static void afterImport(T*, Compositor*)
            {
            }
        };

        // Textures are often listed by reference to textures made elsewhere: an empty list is no failure.
        struct TextureKind : KindOf<Texture, ReloadedWhenAsked, false>
        {
            // The texts are matched by position: data that could not be read or parsed, a document
            // that is neither object nor array, and an entry that is not an object. All three are
            // plain strings, so swapping two of them would compile and report the wrong cause.
            static constexpr DeclarationTexts texts = {"Texture Declaration import error. Parsing error.",
                                                       "Texture Declaration import error. This is not an object nor an array.",
                                                       "Texture Declaration entry not an object."};

            // Decides in a fixed order what an entry stands for: a buffer of the active render
            // context, a texture referred to by name, or a texture to import. The first two come
            // back as referenced, the last as imported. Failures return at once with their text,
            // while a wrong type field just adds a message to the result and the reading goes on.
            static DeclarationObtained<Texture> obtain(Node* entry, bool, ContentLoadResult<Texture>& result)
            {
                using Obtained = DeclarationObtained<Texture>;
                // Either member may be absent or not a string. Both cases give a null pointer here
                // and an empty view below, so {"name": 5} counts as having no name.
                const Node* nameMember = stringMember(entry, "name");
                const Node* referenceMember = stringMember(entry, "reference");
                const qvMemory::StringView name = nameMember != nullptr ? nameMember->getValueAsString() : qvMemory::StringView();
                const qvMemory::StringView reference =
                    referenceMember != nullptr ? referenceMember->getValueAsString() : qvMemory::StringView();
                // An empty reference counts as none, and a texture without a name cannot be registered.
                if (name.empty() && reference.empty())
                    return Obtained::failed("Texture Declaration entry incomplete. There is no name or reference field.");
                // The two reserved names are tested before the reference, so an entry with such a
                // name gets the context's buffer even if it also has a reference.
                const bool backBuffer = name == "QUENVAR_BACK_BUFFER";
                if (backBuffer || name == "QUENVAR_DEPTH_BUFFER")
                {
                    // These buffers belong to the render context that is active at the time of
                    // reading, so a context must be active before such a declaration is read.
                    // Without one the entry fails and the pointer is not used.
                    RenderContext* context = RenderContextManager::getInstanceRef().getActiveRenderContext();
                    if (context == nullptr)
                        return Obtained::failed(qvMemory::String("Texture Declaration entry error. ") + name +
                                                " needs an active render context.");
                    return Obtained::referenced(backBuffer ? context->getBackBuffer() : context->getDepthBuffer());
                }
                // A reference wins over an ordinary name. For {"name": "a", "reference": "b"} the
                // manager is asked for "b", and the name, type and source of the entry are not
                // looked at in this function.
                if (!reference.empty())
                    return Obtained::referenced(TextureManager::getInstanceRef().get(reference));
                // A member that exists but is not a string is told apart from one that is absent:
                // "type": 5 adds the message, while no type at all adds none. Neither case fails
                // the entry.
                if (entry->getMemberValue("type") != nullptr && stringMember(entry, "type") == nullptr)
                    result._errors.push_back("Texture Declaration entry incorrect. Type field not a string, will default to the TEX_2D type.");
                // A declaration names image files of its own project only.
                const Node* source = stringMember(entry, "source");
                // The check stands before the manager is asked for the texture, so an entry
                // refused for its path does not create or touch one. An absent or empty source
                // passes, as there is no path to judge.
                if (source != nullptr && !source->getValueAsString().empty() &&
                    !ModelFilePaths::staysInsideFolder(source->getValueAsString()))
                        return Obtained::failed(qvMemory::String("Texture Declaration entry error. Source path leaves the working folder : ") +
                                                source->getValueAsString());
                // The name cannot be empty here: the entry has a name or a reference, and entries
                // with a reference have already returned.
                Texture* texture = TextureManager::getInstanceRef().createOrRetrieve(name);
                return texture != nullptr ? Obtained::imported(texture) : Obtained::failed("Failed Texture creation in Manager.");
            }
        };

        // The plain form of a kind: a policy, three texts and an obtain function that leaves the
        // work to obtainNamed. The other kinds that need a name follow the same pattern with their
        // own manager.
        struct SamplerKind : KindOf<Sampler, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Sampler Declaration import error. Data source could not be found.",
                                                       "Sampler Declaration import error. This is not an object nor an array.",
                                                       "Sampler Declaration entry not an object."};
            // The unnamed bool is the argument given beside the declaration. It has no part in
            // finding the sampler, but must be in the signature because the policy's Argument is a
            // bool.
            static DeclarationObtained<Sampler> obtain(Node* entry, bool, ContentLoadResult<Sampler>&)
            {
                // The first text is for an entry without a name, the second for a manager that
                // gives no object. The manager is a template argument, so object type and manager
                // have to be paired correctly here.
                return obtainNamed<Sampler, SamplerManager>(entry, "Sampler Declaration entry incomplete. There is no name field.",
                                                            "Failed Sampler creation in Manager.");
            }
        };

        struct BufferKind : KindOf<Buffer, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Buffer Declaration import error. Parsing error.",
                                                       " Buffer Declaration import error. This is not an object nor an array.",
                                                       "Buffer Declaration entry not an object."};
            // Differs from the other named kinds in one step: the buffer is prepared for shader
            // use between being obtained and being returned.
            static DeclarationObtained<Buffer> obtain(Node* entry, bool, ContentLoadResult<Buffer>&)
            {
                // The result is kept in a variable instead of being returned directly because its
                // object is still needed. A failed result has no object, skips the preparation and
                // goes back with its error text.
                DeclarationObtained<Buffer> obtained = obtainNamed<Buffer, BufferManager>(
                    entry, "Buffer Declaration entry needs a name.", "Failed Buffer creation in Manager.");
                // Declared buffers are read by shaders; the import may still say otherwise.
                if (obtained.object != nullptr)
                    obtained.object->prepareForShaderResourceUsage(true);
                return obtained;
            }
        };

        // Compositors themselves take no parent, so nothing is given beside the declaration. Their
        // nodes are a separate kind, CompositorNodeKind, which does need the compositor.
        struct CompositorKind : KindOf<Compositor, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"Compositor import error. Aborting.",
                                                       "Compositor import error. This is not an object nor an array.",
                                                       "Compositor declaration entry not an object."};
            // NoArgument fills the place that a bool or a parent takes in other kinds. The
            // operations without an argument pass NoArgument() here, so the shared templates can
            // call obtain in one form for each kind.
            static DeclarationObtained<Compositor> obtain(Node* entry, NoArgument, ContentLoadResult<Compositor>&)
            {
                return obtainNamed<Compositor, CompositorManager>(entry, "Compositor declaration entry needs a name.",
                                                                  "Failed Compositor creation in Manager.");
            }
        };

        // The scene node type is written out as qvGraphics::Node throughout this kind, because
        // plain Node means the declaration tree's qvExport::Node in this namespace. Dropping the
        // qualifier would select the wrong type.
        struct NodeKind : KindOf<qvGraphics::Node, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"Node Declaration import error. Parsing error.",
                                                       "Node Declaration import error. This is not an object nor an array.",
                                                       "Node Declaration entry not an object."};
            // A node without a name gets an automatic one.
            static DeclarationObtained<qvGraphics::Node> obtain(Node* entry, NoArgument, ContentLoadResult<qvGraphics::Node>&)
            {
                NodeManager& nodes = NodeManager::getInstanceRef();
                const Node* name = stringMember(entry, "name");
                // A missing name, or one that is not a string, goes to create(). An empty string
                // is still a name member, so {"name": ""} goes to createOrRetrieve with an empty
                // text and not to the automatic naming.
                qvGraphics::Node* node = name != nullptr ? nodes.createOrRetrieve(name->getValueAsString()) : nodes.create();
                return node != nullptr ? DeclarationObtained<qvGraphics::Node>::imported(node)
                                       : DeclarationObtained<qvGraphics::Node>::failed("Failed Node creation in Manager.");
            }
        };

        // The name is required, unlike for nodes and render queues.
        // BlendState::importClassFromTree does not read it, so obtaining the object here is the
        // step that uses it.
        struct BlendStateKind : KindOf<BlendState, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Blend state Declaration import error. Parsing error.",
                                                       "Blend state Declaration import error. This is not an object nor an array.",
                                                       "Blend state Declaration entry not an object."};
            // Finds the object by name and leaves the remaining members alone; the entry's values
            // are not applied in this function.
            static DeclarationObtained<BlendState> obtain(Node* entry, bool, ContentLoadResult<BlendState>&)
            {
                return obtainNamed<BlendState, BlendStateManager>(
                    entry, "Blend state Declaration entry incomplete. There is no name field.", "Failed BlendState creation in Manager.");
            }
        };

        // Named in the same way as the blend and raster states, but through its own manager. The
        // three state kinds share the policy, so their load functions all take the bool argument.
        struct DepthStencilStateKind : KindOf<DepthStencilState, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {
                "Depth Stencil state Declaration import error. Parsing error.",
                "Depth Stencil state Declaration import error. This is not an object nor an array.",
                "Depth Stencil state Declaration entry not an object."};
            static DeclarationObtained<DepthStencilState> obtain(Node* entry, bool, ContentLoadResult<DepthStencilState>&)
            {
                return obtainNamed<DepthStencilState, DepthStencilStateManager>(
                    entry, "Depth Stencil state Declaration entry incomplete. There is no name field.",
                    "Failed DepthStencilState creation inside Manager.");
            }
        };

        // The entry fails without a name, since the manager is asked for the state by that name.
        struct RasterStateKind : KindOf<RasterState, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Raster state Declaration import error. Parsing error.",
                                                       "Raster state Declaration import error. This is not an object nor an array.",
                                                       "Raster state Declaration entry not an object."};
            static DeclarationObtained<RasterState> obtain(Node* entry, bool, ContentLoadResult<RasterState>&)
            {
                return obtainNamed<RasterState, RasterStateManager>(
                    entry, "Raster state Declaration entry incomplete. There is no name field.", "Failed RasterState creation in Manager.");
            }
        };

        // Uses the policy without an argument, so the camera functions take the declaration alone,
        // unlike those of the raster state above.
        struct CameraKind : KindOf<Camera, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"Camera Declaration import error. Parsing error.",
                                                       "Camera Declaration import error. This is not an object nor an array.",
                                                       "Camera Declaration entry not an object."};
            static DeclarationObtained<Camera> obtain(Node* entry, NoArgument, ContentLoadResult<Camera>&)
            {
                return obtainNamed<Camera, CameraManager>(entry, "Camera Declaration entry incomplete. There is no name field.",
                                                          "Failed Camera creation in Manager.");
            }
        };

        // Has no failure for a missing name, so the one error obtain can return is that of the
        // manager giving no queue.
        struct RenderQueueKind : KindOf<RenderQueue, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"RenderQueue Declaration import error. Parsing error.",
                                                       "RenderQueue Declaration import error. This is not an object nor an array.",
                                                       "RenderQueue Declaration entry not an object."};
            // A queue without a name is the default queue.
            static DeclarationObtained<RenderQueue> obtain(Node* entry, NoArgument, ContentLoadResult<RenderQueue>&)
            {
                const Node* name = stringMember(entry, "name");
                // The fallback covers an absent name and one that is not a string. Several unnamed
                // entries in one declaration therefore all ask for the same default queue. An
                // empty string is passed on as it is and does not select the default.
                RenderQueue* queue = RenderQueueManager::getInstanceRef().createOrRetrieve(
                    name != nullptr ? name->getValueAsString() : RenderQueueManager::DEFAULT_RENDER_QUEUE);
                return queue != nullptr ? DeclarationObtained<RenderQueue>::imported(queue)
                                        : DeclarationObtained<RenderQueue>::failed("Failed RenderQueue creation in Manager.");
            }
        };

        // The one kind whose object comes from a parent and not from a manager, hence the policy
        // with a Compositor pointer as its Argument.
        struct CompositorNodeKind : KindOf<CompositorNode, AddedToParent>
        {
            static constexpr DeclarationTexts texts = {"Compositor Node import error. Aborting.",
                                                       "Compositor Node import error. This is not an object nor an array.",
                                                       "Compositor Node declaration entry not an object."};
            // The entry is unnamed because nothing in it is used to find a node. Each accepted
            // entry asks the compositor for a new one, so reading the same declaration twice adds
            // its nodes twice.
            static DeclarationObtained<CompositorNode> obtain(Node*, Compositor* compositor, ContentLoadResult<CompositorNode>&)
            {
                // The pointer comes unchanged from the caller of the append functions, so a null
                // parent is caught here, before addNode is called on it, and becomes an ordinary
                // entry error.
                if (compositor == nullptr)
                    return DeclarationObtained<CompositorNode>::failed("Compositor Node needs a parent to be created.");
                // The node is part of the compositor from this call on, before its own members are
                // imported. A failure later in the import would find it already added.
                CompositorNode* node = compositor->addNode();
                return node != nullptr ? DeclarationObtained<CompositorNode>::imported(node)
                                       : DeclarationObtained<CompositorNode>::failed("Failed Compositor Node creation using the Compositor.");
            }
        };
    }

// Each kind's three operations are the shared road over its traits.
#define QV_DECLARATION_OPERATIONS(KIND, FILE_OP, SOURCES_OP, TREE_OP)                                                \
    ContentLoadResult<KIND::Object> ContentLoader::FILE_OP(const qvMemory::StringView& name, KIND::Argument argument) \
    {                                                                                                                \
        return readFile<KIND>(name, argument);                                                                       \
    }                                                                                                                \
    ContentLoadResult<KIND::Object> ContentLoader::SOURCES_OP(const qvMemory::StringView& text, KIND::Argument argument) \
    {                                                                                                                \
        return readSources<KIND>(text, argument);                                                                    \
    }                                                                                                                \
    ContentLoadResult<KIND::Object> ContentLoader::TREE_OP(qvExport::Node* entry, KIND::Argument argument)          \
    {                                                                                                                \
        return readEntry<KIND>(entry, argument);                                                                     \
    }

// The same for the kinds that take nothing beside the declaration.
#define QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(KIND, FILE_OP, SOURCES_OP, TREE_OP)                               \
    ContentLoadResult<KIND::Object> ContentLoader::FILE_OP(const qvMemory::StringView& name)                         \
    {                                                                                                                \
        return readFile<KIND>(name, NoArgument());                                                                   \
    }                                                                                                                \
    ContentLoadResult<KIND::Object> ContentLoader::SOURCES_OP(const qvMemory::StringView& text)                      \
    {                                                                                                                \
        return readSources<KIND>(text, NoArgument());                                                                \
    }                                                                                                                \
    ContentLoadResult<KIND::Object> ContentLoader::TREE_OP(qvExport::Node* entry)                                    \
    {                                                                                                                \
        return readEntry<KIND>(entry, NoArgument());                                                                 \
    }

    // Each line defines three members of ContentLoader, so loadTextureDeclaration(name, argument)
    // becomes readFile<TextureKind>(name, argument). The names go in the order file, sources,
    // tree. The first two have the same signature, so swapping them would still compile, but a
    // file name would then be parsed as declaration text. The macro must match the kind's policy:
    // kinds with a bool or a parent use the first form, and kinds with ImportedOnly use the one
    // without an argument.
    QV_DECLARATION_OPERATIONS(TextureKind, loadTextureDeclaration, processTextureSources, processTextureTree)
    QV_DECLARATION_OPERATIONS(SamplerKind, loadSamplerDeclaration, processSamplerSources, processSamplerTree)
    QV_DECLARATION_OPERATIONS(BufferKind, loadBufferDeclaration, processBufferSources, processBufferDeclarationTree)
    QV_DECLARATION_OPERATIONS(BlendStateKind, loadBlendStateDeclaration, processBlendStateSources, processBlendStateTree)
    QV_DECLARATION_OPERATIONS(DepthStencilStateKind, loadDepthStencilStateDeclaration, processDepthStencilStateSources,
                              processDepthStencilStateTree)
    QV_DECLARATION_OPERATIONS(RasterStateKind, loadRasterStateDeclaration, processRasterStateSources, processRasterStateTree)
    QV_DECLARATION_OPERATIONS(CompositorNodeKind, appendCompositorNodeFromFile, appendCompositorNodeFromSources,
                              appendCompositorNodeFromTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(CompositorKind, loadCompositorDeclaration, processCompositorSources,
                                               processCompositorTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(NodeKind, loadNodeDeclaration, processNodeSources, processNodeTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(CameraKind, loadCameraDeclaration, processCameraSources, processCameraTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(RenderQueueKind, loadRenderQueueDeclaration, processRenderQueueSources,
                                               processRenderQueueTree)
}
