/*
 * Each struct here is a set of compile-time traits for the templates in the declaration reader,
 * handed to them as Kind, and none holds state of its own. The reader parses the text and walks
 * the root. For each object entry it calls Kind::obtain, imports the entry into the object unless
 * it was only referenced, then calls Kind::afterImport with the same argument. That argument's
 * type comes from the policy the kind inherits, and it decides what a caller must supply: a load
 * flag, a compositor or nothing.
 */
#pragma once

// The traits of each kind on the declaration road (DeclarationReader.h): its texts and how an entry finds
// or makes its object. Shared by the loader's own operations and the asynchronous loads, which parse on the
// pool and make the objects later. Internal to the library.

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/declarations/ContentLoader.h>
#include <QuenvarGraphics/declarations/DeclarationReader.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    namespace declaration
    {
        // Inheriting from After is what makes Kind::Argument and Kind::afterImport resolve in the
        // reader, so a kind chooses its follow-up step by naming a policy. The second parameter of
        // the kind's obtain has to agree with that policy's Argument, because readEntry passes the
        // same value to both.
        template <class T, class After, bool EmptyArrayFails = true>
        struct KindOf : After
        {
            using Object = T;
            // readParsed consults this only when the failures equal the entry count. For "[]" both
            // are 0, so true gives status 2 without adding any error text, while false leaves the
            // status untouched. A list of 3 entries that all fail gets status 2 either way, and
            // one failure out of 3 gives status 1.
            static constexpr bool emptyArrayFails = EmptyArrayFails;
        };

        // Compositor nodes belong to the compositor given beside the declaration.
        struct AddedToParent
        {
            using Argument = Compositor*;
            // Empty but required, since readEntry calls afterImport after every import. The
            // compositor has its effect through obtain, which receives the same pointer.
            template <class T>
            static void afterImport(T*, Compositor*)
            {
            }
        };

        using Entry = qvExport::Node;

        // Textures are often listed by reference to textures made elsewhere: an empty list is no failure.
        struct TextureKind : KindOf<Texture, ReloadedWhenAsked, false>
        {
            // The texts are matched by position: no root after parsing, a root that is neither an
            // object nor a list, an entry that is null or not an object. All three are plain
            // strings, so swapping two would still compile and report the wrong cause.
            static constexpr DeclarationTexts texts = {"Texture Declaration import error. Parsing error.",
                                                       "Texture Declaration import error. This is not an object nor an array.",
                                                       "Texture Declaration entry not an object."};
            // readEntry passes in the very result it returns, so whatever obtain writes there
            // reaches the caller of readEntry. Within a list, a non-zero status drops the object
            // and keeps just the first error, so a status set here needs a text beside it. An
            // object returned as referenced skips both the import and the reload, even with the
            // load flag set.
            static DeclarationObtained<Texture> obtain(Entry* entry, bool, ContentLoadResult<Texture>& result);
            // The image file that the entry's own texture is read from, or empty when the entry makes no
            // texture of its own or names no image it may read.
            static qvMemory::StringView imageToRead(Entry* entry);
        };

        // With the flag set, afterImport calls unload and then load on every imported object,
        // whether or not it had been loaded before. The import comes first, so the load sees the
        // values just read.
        struct SamplerKind : KindOf<Sampler, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Sampler Declaration import error. Data source could not be found.",
                                                       "Sampler Declaration import error. This is not an object nor an array.",
                                                       "Sampler Declaration entry not an object."};
            // Success is judged by an empty failure text, not by the pointer. A failure must
            // therefore carry a non-empty text, or readEntry would go on with a null object.
            static DeclarationObtained<Sampler> obtain(Entry* entry, bool, ContentLoadResult<Sampler>&);
        };

        struct ProgramKind : KindOf<Program, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"ShaderProgram Declaration import error. Parsing error.",
                                                       "Shader Program Declaration import error. This is not an object nor an array.",
                                                       "Shader Program Declaration entry not an object."};
            static DeclarationObtained<Program> obtain(Entry* entry, bool, ContentLoadResult<Program>&);
        };

        // Importing the entry is the last step for this kind. Callers pass an empty NoArgument
        // value, which keeps the reader's templates uniform across kinds.
        struct ShaderMemorySlotKind : KindOf<ShaderMemorySlot, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"ShaderMemorySlot Declaration import error. Parsing error.",
                                                       "Shader Memory Slot Declaration import error. This is not an object nor an array.",
                                                       "Shader Memory Slot Declaration entry not an object."};
            static DeclarationObtained<ShaderMemorySlot> obtain(Entry* entry, NoArgument, ContentLoadResult<ShaderMemorySlot>&);
        };

        // Keeps the default for empty lists, so "[]" ends with status 2 here, unlike for textures.
        struct ConstantBufferKind : KindOf<ConstantBuffer, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"ConstantBuffer Declaration import error. Parsing error.",
                                                       "Constant Buffer Declaration import error. This is not an object nor an array.",
                                                       "Constant Buffer Declaration entry not an object."};
            static DeclarationObtained<ConstantBuffer> obtain(Entry* entry, NoArgument, ContentLoadResult<ConstantBuffer>&);
        };

        struct BufferKind : KindOf<Buffer, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Buffer Declaration import error. Parsing error.",
                                                       " Buffer Declaration import error. This is not an object nor an array.",
                                                       "Buffer Declaration entry not an object."};
            static DeclarationObtained<Buffer> obtain(Entry* entry, bool, ContentLoadResult<Buffer>&);
        };

        // The flag covers the whole declaration: in a list, each imported shader is reloaded right
        // after its own import, before the next entry is read.
        struct ShaderKind : KindOf<Shader, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Shader Declaration import error. Parsing error.",
                                                       "Shader Declaration import error. This is not an object nor an array.",
                                                       "Shader Declaration entry not an object."};
            static DeclarationObtained<Shader> obtain(Entry* entry, bool, ContentLoadResult<Shader>&);
        };

        struct CompositorKind : KindOf<Compositor, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"Compositor import error. Aborting.",
                                                       "Compositor import error. This is not an object nor an array.",
                                                       "Compositor declaration entry not an object."};
            static DeclarationObtained<Compositor> obtain(Entry* entry, NoArgument, ContentLoadResult<Compositor>&);
        };

        // When a kind obtains its objects through obtainNamed, two entries with one name are both
        // imported into whatever createOrRetrieve returns for that name, the later entry last.
        struct MeshKind : KindOf<Mesh, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Mesh Declaration import error. Parsing error.",
                                                       "Mesh Declaration import error. This is not an object nor an array.",
                                                       "Mesh Declaration entry not an object."};
            static DeclarationObtained<Mesh> obtain(Entry* entry, bool, ContentLoadResult<Mesh>&);
        };

        // Two Node types meet here: the object is a qvGraphics::Node, while Entry is the parsed
        // tree's qvExport::Node. The qualified name keeps them apart.
        struct NodeKind : KindOf<qvGraphics::Node, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"Node Declaration import error. Parsing error.",
                                                       "Node Declaration import error. This is not an object nor an array.",
                                                       "Node Declaration entry not an object."};
            static DeclarationObtained<qvGraphics::Node> obtain(Entry* entry, NoArgument, ContentLoadResult<qvGraphics::Node>&);
        };

        struct BlendStateKind : KindOf<BlendState, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Blend state Declaration import error. Parsing error.",
                                                       "Blend state Declaration import error. This is not an object nor an array.",
                                                       "Blend state Declaration entry not an object."};
            static DeclarationObtained<BlendState> obtain(Entry* entry, bool, ContentLoadResult<BlendState>&);
        };

        struct DepthStencilStateKind : KindOf<DepthStencilState, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {
                "Depth Stencil state Declaration import error. Parsing error.",
                "Depth Stencil state Declaration import error. This is not an object nor an array.",
                "Depth Stencil state Declaration entry not an object."};
            static DeclarationObtained<DepthStencilState> obtain(Entry* entry, bool, ContentLoadResult<DepthStencilState>&);
        };

        struct RasterStateKind : KindOf<RasterState, ReloadedWhenAsked>
        {
            static constexpr DeclarationTexts texts = {"Raster state Declaration import error. Parsing error.",
                                                       "Raster state Declaration import error. This is not an object nor an array.",
                                                       "Raster state Declaration entry not an object."};
            static DeclarationObtained<RasterState> obtain(Entry* entry, bool, ContentLoadResult<RasterState>&);
        };

        struct CameraKind : KindOf<Camera, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"Camera Declaration import error. Parsing error.",
                                                       "Camera Declaration import error. This is not an object nor an array.",
                                                       "Camera Declaration entry not an object."};
            static DeclarationObtained<Camera> obtain(Entry* entry, NoArgument, ContentLoadResult<Camera>&);
        };

        struct RenderQueueKind : KindOf<RenderQueue, ImportedOnly>
        {
            static constexpr DeclarationTexts texts = {"RenderQueue Declaration import error. Parsing error.",
                                                       "RenderQueue Declaration import error. This is not an object nor an array.",
                                                       "RenderQueue Declaration entry not an object."};
            static DeclarationObtained<RenderQueue> obtain(Entry* entry, NoArgument, ContentLoadResult<RenderQueue>&);
        };

        // The one kind whose argument is an object. Every entry of a list gets the same compositor
        // pointer, and the entries are handled in list order.
        struct CompositorNodeKind : KindOf<CompositorNode, AddedToParent>
        {
            static constexpr DeclarationTexts texts = {"Compositor Node import error. Aborting.",
                                                       "Compositor Node import error. This is not an object nor an array.",
                                                       "Compositor Node declaration entry not an object."};
            // The reader forwards the compositor without testing it, so a null given by the caller
            // arrives here as null.
            static DeclarationObtained<CompositorNode> obtain(Entry* entry, Compositor* compositor, ContentLoadResult<CompositorNode>&);
        };
    }
}
