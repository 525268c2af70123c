// Each kind's differences on the shared declaration road: its texts and how an entry finds its object.

#include <QuenvarGraphics/resources/BlendState.h>
#include <QuenvarGraphics/resources/BlendStateManager.h>
#include <QuenvarGraphics/resources/Buffer.h>
#include <QuenvarGraphics/resources/BufferManager.h>
#include <QuenvarGraphics/scene/Camera.h>
#include <QuenvarGraphics/scene/CameraManager.h>
#include <QuenvarGraphics/composition/Compositor.h>
#include <QuenvarGraphics/composition/CompositorManager.h>
#include <QuenvarGraphics/composition/CompositorNode.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/resources/ConstantBuffer.h>
#include <QuenvarGraphics/declarations/DeclarationKinds.h>
#include <QuenvarGraphics/resources/DepthStencilState.h>
#include <QuenvarGraphics/resources/DepthStencilStateManager.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/meshes/ModelFilePaths.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/scene/NodeManager.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/resources/ProgramManager.h>
#include <QuenvarGraphics/resources/RasterState.h>
#include <QuenvarGraphics/resources/RasterStateManager.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/scene/RenderQueueManager.h>
#include <QuenvarGraphics/resources/Sampler.h>
#include <QuenvarGraphics/resources/SamplerManager.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>
#include <QuenvarGraphics/resources/ShaderMemorySlot.h>
#include <QuenvarGraphics/resources/ShaderPassMemorySlot.h>
#include <QuenvarGraphics/resources/StructToString.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>

namespace qvGraphics
{
    namespace declaration
    {
        namespace
        {
            // A file a declaration names is read only inside the working folder: the path that leaves it, or
            // null.
            const Entry* escapingPath(Entry* entry, const char* key)
            {
                // Null covers three cases: no such member, an empty text, and a path that stays
                // inside the folder. Returning the entry instead of a flag lets the callers quote
                // the rejected path in their error text.
                const Entry* path = stringMember(entry, key);
                if (path == nullptr || path->getValueAsString().empty() || ModelFilePaths::staysInsideFolder(path->getValueAsString()))
                    return nullptr;
                return path;
            }

            // The fallback replaces only a member that stringMember does not find. A member that
            // is present but empty comes back empty, which is why the texture code tests for an
            // empty text and not for a missing member.
            qvMemory::StringView stringOr(Entry* entry, const char* key, const qvMemory::StringView& fallback)
            {
                const Entry* member = stringMember(entry, key);
                return member != nullptr ? member->getValueAsString() : fallback;
            }

            // The parent in memory that the caller put as user data on the entry's "QV_ADD_BOUND" member, or
            // null: text alone links none.
            void* boundParent(Entry* entry)
            {
                // A void pointer keeps no class. Whoever links the entry must store a pointer of
                // the very class that the kind casts it back to; an address of some other class,
                // even a related one, must be converted before it is stored.
                const Entry* bound = entry->getMemberValue("QV_ADD_BOUND");
                return bound != nullptr ? bound->getUserData() : nullptr;
            }

            // Turns the answer of a manager or a parent object into an outcome: an object is
            // marked as imported, as opposed to merely referenced, and null becomes a failure that
            // carries the given text.
            template <class T>
            DeclarationObtained<T> importedOr(T* object, const char* notObtained)
            {
                return object != nullptr ? DeclarationObtained<T>::imported(object) : DeclarationObtained<T>::failed(notObtained);
            }

            // How a texture entry finds its texture, before any manager is asked.
            enum class TextureRoad
            {
                // No reserved name, no reference and no name of its own: the entry fails.
                Incomplete,
                // One of the two reserved names: the texture is taken from the active render
                // context and the texture manager is not asked.
                ContextBuffer,
                // A texture looked up in the manager by the text of "reference", even when the
                // entry has a "name" too.
                Reference,
                // A texture registered under the entry's own name. This is the only road on which
                // "source" and "type" are looked at here.
                Own
            };

            // The order of the tests settles entries that carry several fields: a reserved name
            // wins over a reference, and a reference wins over an ordinary name. With name "wall"
            // and reference "brick" the answer is Reference and brick is looked up; with name
            // "QUENVAR_BACK_BUFFER" and the same reference it is ContextBuffer. Both obtain and
            // imageToRead decide through this function, so they cannot disagree about which
            // entries have an image of their own.
            TextureRoad textureRoadOf(Entry* entry)
            {
                const qvMemory::StringView name = stringOr(entry, "name", qvMemory::StringView());
                if (name == "QUENVAR_BACK_BUFFER" || name == "QUENVAR_DEPTH_BUFFER")
                    return TextureRoad::ContextBuffer;
                // An empty reference counts as none, and a texture without a name cannot be registered.
                if (!stringOr(entry, "reference", qvMemory::StringView()).empty())
                    return TextureRoad::Reference;
                // A missing name was already turned into an empty one above, so an entry without
                // "name" and one with an empty "name" both end as Incomplete.
                return name.empty() ? TextureRoad::Incomplete : TextureRoad::Own;
            }
        }

        // Every road but Own returns from inside the switch, so the checks after it concern only
        // textures with a name of their own. There, a "type" that is present but not a string,
        // such as a number, adds a text to the result and the entry still goes on, whereas a
        // source outside the working folder ends it. The load flag has no name because finding the
        // texture does not depend on it.
        DeclarationObtained<Texture> TextureKind::obtain(Entry* entry, bool, ContentLoadResult<Texture>& result)
        {
            using Obtained = DeclarationObtained<Texture>;
            const qvMemory::StringView name = stringOr(entry, "name", qvMemory::StringView());
            switch (textureRoadOf(entry))
            {
            case TextureRoad::Incomplete:
                return Obtained::failed("Texture Declaration entry incomplete. There is no name or reference field.");
            case TextureRoad::ContextBuffer:
            {
                // The entry means whichever context is active when it is read: the same
                // declaration read after another context was activated gives that context's
                // buffer.
                RenderContext* context = RenderContextManager::getInstanceRef().getActiveRenderContext();
                if (context == nullptr)
                    return Obtained::failed(qvMemory::String("Texture Declaration entry error. ") + name + " needs an active render context.");
                // Marked as referenced, not imported: the texture is the context's own and the
                // entry only points at it. Only the two reserved names lead here, so a name that
                // is not the back buffer must be the depth buffer.
                return Obtained::referenced(name == "QUENVAR_BACK_BUFFER" ? context->getBackBuffer() : context->getDepthBuffer());
            }
            case TextureRoad::Reference:
                // Uses get where the Own road uses createOrRetrieve, since the entry points at a
                // texture declared elsewhere. Other fields beside the reference are not looked at
                // here.
                return Obtained::referenced(TextureManager::getInstanceRef().get(stringOr(entry, "reference", qvMemory::StringView())));
            case TextureRoad::Own:
                break;
            }
            // Only told to the caller here: the import's own line names the file.
            if (entry->getMemberValue("type") != nullptr && entry->getMemberValue("type", qvExport::NODE_VALUE_TYPE_STRING) == nullptr)
                result._errors.push_back("Texture Declaration entry incorrect. Type field not a string, will default to the TEX_2D type.");
            // Tested before the manager is asked, so a refused entry does not register a texture
            // under its name.
            if (const Entry* source = escapingPath(entry, "source"))
                return Obtained::failed(qvMemory::String("Texture Declaration entry error. Source path leaves the working folder : ") +
                                        source->getValueAsString());
            return importedOr(TextureManager::getInstanceRef().createOrRetrieve(name), "Failed Texture creation in Manager.");
        }

        // Names the image file that an entry will need, by the same decisions as obtain but
        // without asking a manager or changing anything. A change to the road or path checks in
        // obtain must be matched here, or the two would differ on which file an entry uses.
        qvMemory::StringView TextureKind::imageToRead(Entry* entry)
        {
            // The pointer and then the nature are tested first, because textureRoadOf reads the
            // entry's members at once. A source that leaves the folder counts as no image, since
            // obtain refuses such an entry.
            if (entry == nullptr || entry->getNodeNature() != qvExport::NODE_NATURE_OBJECT || textureRoadOf(entry) != TextureRoad::Own ||
                escapingPath(entry, "source") != nullptr)
                return qvMemory::StringView();
            // A named texture without a "source" gives an empty view as well, so an empty answer
            // means that there is no file to read, whatever the reason.
            return stringOr(entry, "source", qvMemory::StringView());
        }

        DeclarationObtained<Sampler> SamplerKind::obtain(Entry* entry, bool, ContentLoadResult<Sampler>&)
        {
            // The template arguments pair the object's class with the manager that holds it. The
            // first text reports an entry without a name, the second a manager that gave no
            // object; the other kinds that are found by name alone use the same call.
            return obtainNamed<Sampler, SamplerManager>(entry, "Sampler Declaration entry incomplete. There is no name field.",
                                                        "Failed Sampler creation in Manager.");
        }

        // The folder is checked before the name, so an entry that is wrong in both reports only
        // the folder, and the manager is not asked for a program whose files would be refused.
        DeclarationObtained<Program> ProgramKind::obtain(Entry* entry, bool, ContentLoadResult<Program>&)
        {
            // A program's stage files are read from its folder: one of the project's own.
            if (const Entry* folder = escapingPath(entry, "folder"))
                return DeclarationObtained<Program>::failed(
                    qvMemory::String("Shader Program Declaration entry error. Folder path leaves the working folder : ") +
                    folder->getValueAsString());
            return obtainNamed<Program, ProgramManager>(entry, "Shader Program Declaration entry incomplete. There is no name field.",
                                                        "Failed Program creation in Manager.");
        }

        // A slot is made by its parent object and not by a manager, so there is no name to find it
        // by again: reading the same entry twice asks the parent for two slots. The parent is left
        // unchanged unless the type is known and the link is there.
        DeclarationObtained<ShaderMemorySlot> ShaderMemorySlotKind::obtain(Entry* entry, NoArgument, ContentLoadResult<ShaderMemorySlot>&)
        {
            using Obtained = DeclarationObtained<ShaderMemorySlot>;
            const Entry* type = stringMember(entry, "type");
            if (type == nullptr)
                return Obtained::failed("Shader Memory Slot Declaration entry incomplete. There is no type field.");
            // Fetched before the type's text is compared, so an entry with both an unknown type
            // and no link reports the missing link.
            void* parent = boundParent(entry);
            if (parent == nullptr)
                return Obtained::failed("Shader Memory Slot Declaration entry error. Linked Shader / Buffer node not here or empty.");
            ShaderMemorySlot* slot = nullptr;
            // The type text alone chooses the cast, and a static_cast from a void pointer checks
            // nothing at run time. The linked object must therefore agree with the text: a
            // ConstantBuffer for "PassMemorySlot", a Shader for "InstanceMemorySlot".
            if (type->getValueAsString() == "PassMemorySlot")
                slot = static_cast<ConstantBuffer*>(parent)->addPassMemorySlot();
            else if (type->getValueAsString() == "InstanceMemorySlot")
                slot = static_cast<Shader*>(parent)->addInstanceMemorySlot();
            else
                return Obtained::failed("ShaderMemorySlot type unknown.");
            // An entry that made no slot is no success.
            return importedOr(slot, "Failed Shader Memory Slot creation from the linked Shader / Buffer.");
        }

        // The register and the stage are settled here and not left to the import, because
        // addConstantBuffer needs both to make the buffer. Every refusal comes before that call,
        // so a faulty entry leaves the linked shader as it was.
        DeclarationObtained<ConstantBuffer> ConstantBufferKind::obtain(Entry* entry, NoArgument, ContentLoadResult<ConstantBuffer>&)
        {
            using Obtained = DeclarationObtained<ConstantBuffer>;
            // Casting before the test is fine: a null void pointer stays null through the
            // static_cast, so a missing link is still caught below.
            auto* shader = static_cast<Shader*>(boundParent(entry));
            if (shader == nullptr)
                return Obtained::failed("Constant Buffer Declaration entry error. Linked Shader node not here or empty.");
            // A binding without a register, or past the fourteen a stage has, could never be bound.
            const Entry* slot = intMember(entry, "constantSlot");
            // Both ends are allowed: 0 and 13 pass, -1 and 14 fail. The lower bound also protects
            // the conversion to unsigned below, where -1 would turn into a huge register number.
            if (slot == nullptr || slot->getValueAsInt() < 0 || slot->getValueAsInt() > 13)
                return Obtained::failed("Constant Buffer Declaration entry error. constantSlot must be an integer from 0 to 13.");
            const Entry* stage = stringMember(entry, "shaderStage");
            // The vertex stage is the default only when the stage is missing. A text that is
            // present goes through getStringShaderType, whatever it says.
            const SHADER_TYPE space = stage != nullptr ? StructToString::getStringShaderType(stage->getValueAsString()) : VERTEX_SHADER;
            return importedOr(shader->addConstantBuffer(static_cast<unsigned int>(slot->getValueAsInt()), space),
                              "Failed ConstantBuffer creation from Shader.");
        }

        // The order matters: the usage is set after the buffer is found and before the entry is
        // imported into it. Set after the import, it would override what the declaration itself
        // says.
        DeclarationObtained<Buffer> BufferKind::obtain(Entry* entry, bool, ContentLoadResult<Buffer>&)
        {
            DeclarationObtained<Buffer> obtained =
                obtainNamed<Buffer, BufferManager>(entry, "Buffer Declaration entry needs a name.", "Failed Buffer creation in Manager.");
            // Declared buffers are read by shaders; the import may still say otherwise.
            if (obtained.object != nullptr)
                obtained.object->prepareForShaderResourceUsage(true);
            // A failure passes through unchanged, with the text that obtainNamed gave it.
            return obtained;
        }

        // All checks on the entry come before createOrRetrieve, because the reset that follows it
        // clears a shader that may already exist under this name. A faulty entry thus fails while
        // the earlier shader still stands. The "shaderProgram" member passes as a string or as an
        // object; a number or an array is refused like a missing one.
        DeclarationObtained<Shader> ShaderKind::obtain(Entry* entry, bool, ContentLoadResult<Shader>&)
        {
            const Entry* name = stringMember(entry, "name");
            if (name == nullptr)
                return DeclarationObtained<Shader>::failed("Shader Declaration entry needs a name.");
            // The program by its name, or an object naming it.
            if (entry->getMemberValue("shaderProgram", qvExport::NODE_VALUE_TYPE_STRING) == nullptr &&
                entry->getMemberValue("shaderProgram", qvExport::NODE_NATURE_OBJECT) == nullptr)
                return DeclarationObtained<Shader>::failed("Shader Declaration entry needs a shaderProgram.");
            // A declaration describes the whole shader: read again, it replaces what the last read bound
            // instead of adding to it.
            Shader* shader = ShaderManager::getInstanceRef().createOrRetrieve(name->getValueAsString());
            // The shader may come from an earlier read of the same name. An entry that binds two
            // textures, read twice, leaves two bindings after the reset and the second import,
            // where it would otherwise leave four.
            if (shader != nullptr)
                shader->reset();
            // A null from the manager skipped the reset and becomes the failure here.
            return importedOr(shader, "Failed Shader creation in Manager.");
        }

        // The NoArgument parameter fills the place of the load flag, so that the shared templates
        // can pass an argument to every kind in the same way.
        DeclarationObtained<Compositor> CompositorKind::obtain(Entry* entry, NoArgument, ContentLoadResult<Compositor>&)
        {
            return obtainNamed<Compositor, CompositorManager>(entry, "Compositor declaration entry needs a name.",
                                                              "Failed Compositor creation in Manager.");
        }

        // A refused path stops the entry before a mesh is asked for, so the import that would open
        // the file is not reached.
        DeclarationObtained<Mesh> MeshKind::obtain(Entry* entry, bool, ContentLoadResult<Mesh>&)
        {
            // The model file is decoded by the import: one of the project's own.
            if (const Entry* path = escapingPath(entry, "_resourcePath"))
                return DeclarationObtained<Mesh>::failed(qvMemory::String("Mesh Declaration entry error. Resource path leaves the working folder : ") +
                                                         path->getValueAsString());
            return obtainNamed<Mesh, MeshManager>(entry, "Mesh Declaration entry needs a name.", "Failed Mesh creation in Manager.");
        }

        // A node without a name gets an automatic one.
        DeclarationObtained<qvGraphics::Node> NodeKind::obtain(Entry* entry, NoArgument, ContentLoadResult<qvGraphics::Node>&)
        {
            NodeManager& nodes = NodeManager::getInstanceRef();
            const Entry* name = stringMember(entry, "name");
            // Only a missing name leads to create; an empty one still goes to createOrRetrieve.
            // Reading a nameless entry twice therefore gives two nodes, while a named entry finds
            // its first node again.
            return importedOr(name != nullptr ? nodes.createOrRetrieve(name->getValueAsString()) : nodes.create(), "Failed Node creation in Manager.");
        }

        DeclarationObtained<BlendState> BlendStateKind::obtain(Entry* entry, bool, ContentLoadResult<BlendState>&)
        {
            // As for the depth stencil and raster states below, the name is all that is needed to
            // find the object; the state's values are left to the import.
            return obtainNamed<BlendState, BlendStateManager>(entry, "Blend state Declaration entry incomplete. There is no name field.",
                                                              "Failed BlendState creation in Manager.");
        }

        DeclarationObtained<DepthStencilState> DepthStencilStateKind::obtain(Entry* entry, bool, ContentLoadResult<DepthStencilState>&)
        {
            return obtainNamed<DepthStencilState, DepthStencilStateManager>(
                entry, "Depth Stencil state Declaration entry incomplete. There is no name field.",
                "Failed DepthStencilState creation inside Manager.");
        }

        DeclarationObtained<RasterState> RasterStateKind::obtain(Entry* entry, bool, ContentLoadResult<RasterState>&)
        {
            return obtainNamed<RasterState, RasterStateManager>(entry, "Raster state Declaration entry incomplete. There is no name field.",
                                                                "Failed RasterState creation in Manager.");
        }

        DeclarationObtained<Camera> CameraKind::obtain(Entry* entry, NoArgument, ContentLoadResult<Camera>&)
        {
            // Cameras are found by name like the states above, but their operations take no load
            // flag, hence the NoArgument.
            return obtainNamed<Camera, CameraManager>(entry, "Camera Declaration entry incomplete. There is no name field.",
                                                      "Failed Camera creation in Manager.");
        }

        // A queue without a name is the default queue.
        DeclarationObtained<RenderQueue> RenderQueueKind::obtain(Entry* entry, NoArgument, ContentLoadResult<RenderQueue>&)
        {
            // The default name replaces only a missing "name"; an empty one is passed on as it is.
            // Two entries without a name both get the default queue, so the second is read into
            // the same object as the first.
            return importedOr(RenderQueueManager::getInstanceRef().createOrRetrieve(
                                  stringOr(entry, "name", RenderQueueManager::DEFAULT_RENDER_QUEUE)),
                              "Failed RenderQueue creation in Manager.");
        }

        // The entry has no name here because nothing in it is needed to make the node. The parent
        // comes from the operation's own argument and not from a "QV_ADD_BOUND" link, so unlike
        // memory slots and constant buffers this kind can be read from plain text and files.
        DeclarationObtained<CompositorNode> CompositorNodeKind::obtain(Entry*, Compositor* compositor, ContentLoadResult<CompositorNode>&)
        {
            // Tested for each entry: an array of three read with a null compositor gives three
            // failures and no object.
            if (compositor == nullptr)
                return DeclarationObtained<CompositorNode>::failed("Compositor Node needs a parent to be created.");
            // Each call asks for a further node, so reading the same declaration twice appends its
            // nodes twice.
            return importedOr(compositor->addNode(), "Failed Compositor Node creation using the Compositor.");
        }
    }

    using namespace declaration;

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

    // Each line names a kind and then its file, sources and tree operation, in that order. The
    // first two both take a string view, so swapping them would still compile but would parse a
    // file name as JSON. A new kind needs its traits, three declarations in ContentLoader.h and a
    // line here. The macro must match those declarations: the first form adds a parameter of the
    // kind's Argument type, a bool for the load flag or the Compositor pointer for compositor
    // nodes, and the second form adds none. A mismatch does not compile, as no such member is
    // declared.
    QV_DECLARATION_OPERATIONS(TextureKind, loadTextureDeclaration, processTextureSources, processTextureTree)
    QV_DECLARATION_OPERATIONS(SamplerKind, loadSamplerDeclaration, processSamplerSources, processSamplerTree)
    QV_DECLARATION_OPERATIONS(ProgramKind, loadShaderProgramDeclaration, processShaderProgramSources, processShaderProgramTree)
    QV_DECLARATION_OPERATIONS(BufferKind, loadBufferDeclaration, processBufferSources, processBufferDeclarationTree)
    QV_DECLARATION_OPERATIONS(ShaderKind, loadShaderDeclaration, processShaderDeclarationSources, processShaderDeclarationTree)
    QV_DECLARATION_OPERATIONS(MeshKind, loadMeshDeclaration, processMeshSources, processMeshTree)
    QV_DECLARATION_OPERATIONS(BlendStateKind, loadBlendStateDeclaration, processBlendStateSources, processBlendStateTree)
    QV_DECLARATION_OPERATIONS(DepthStencilStateKind, loadDepthStencilStateDeclaration, processDepthStencilStateSources,
                              processDepthStencilStateTree)
    QV_DECLARATION_OPERATIONS(RasterStateKind, loadRasterStateDeclaration, processRasterStateSources, processRasterStateTree)
    QV_DECLARATION_OPERATIONS(CompositorNodeKind, appendCompositorNodeFromFile, appendCompositorNodeFromSources,
                              appendCompositorNodeFromTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(ShaderMemorySlotKind, loadShaderMemorySlotDeclaration, processShaderMemorySlotSources,
                                               processShaderMemorySlotDeclarationTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(ConstantBufferKind, loadConstantBufferDeclaration, processConstantBufferSources,
                                               processConstantBufferDeclarationTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(CompositorKind, loadCompositorDeclaration, processCompositorSources,
                                               processCompositorTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(NodeKind, loadNodeDeclaration, processNodeSources, processNodeTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(CameraKind, loadCameraDeclaration, processCameraSources, processCameraTree)
    QV_DECLARATION_OPERATIONS_WITHOUT_ARGUMENT(RenderQueueKind, loadRenderQueueDeclaration, processRenderQueueSources,
                                               processRenderQueueTree)
}
