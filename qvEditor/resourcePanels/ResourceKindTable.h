#pragma once

#include <qvEditor/panels/InterfaceContainerType.h>

#include <array>

namespace qvEditor
{
    // The editable resource kinds whose panels share one pattern of messages, tracker and panel.
    enum RESOURCE_KIND
    {
        RESOURCE_KIND_COMPOSITOR,
        RESOURCE_KIND_BLEND_STATE,
        RESOURCE_KIND_DEPTH_STENCIL_STATE,
        RESOURCE_KIND_RASTER_STATE,
        RESOURCE_KIND_SAMPLER,
        RESOURCE_KIND_BUFFER,
        RESOURCE_KIND_CAMERA,
        RESOURCE_KIND_RENDER_QUEUE,
        RESOURCE_KIND_SHADER_PROGRAM,
        RESOURCE_KIND_TEXTURE,
        RESOURCE_KIND_MATERIAL,
        RESOURCE_KIND_SHADER,
        RESOURCE_KIND_MESH,
        RESOURCE_KIND_COUNT
    };

    // Everything a kind's panel, creator, messages and tracker take as constants. Texts are completed by the
    // users as the comments show ("name" is the object's name).
    struct ResourceKindRow
    {
        // Gives the panel's title.
        INTERFACE_CONTAINER_TYPE containerType;
        // The panel's root is the prefix and the creator's instance number.
        const char* basePrefix;
        const char* renameSuffix;
        const char* saveSuffix;
        // False when the panel's save button does nothing.
        bool saveBound;
        // "EDITOR_VALIDATION_" + suffix is the shared creation window.
        const char* creationSuffix;
        const char* creationTitle;
        const char* explorerName;
        const char* filterLabel;
        const char* extension;
        // The pop-up chooser window, and its list box the tracker keeps in step.
        const char* popupList;
        const char* popupListBox;
        // Lower-case words for the kind in log lines of the editor's own ("blend state").
        const char* logWords;
        // text + name + "."
        const char* createdText;
        const char* alreadyText;
        // Null when the kind loads no declaration file.
        const char* loadedText;
        // text + name + "'. Aborting."
        const char* createFailedText;
        // text + name + "' to " + relative path + "."; null when the kind saves nothing.
        const char* savedText;
        // text + name + "' to file '" + path as chosen + "'. Aborting."
        const char* saveFailedText;
        // deletePrefix + name + deleteSuffix
        const char* deletePrefix;
        const char* deleteSuffix;
        // Departures from the common pattern.
        // The file explorer is a child of the creation window, which then owns its dialogs.
        bool explorerInCreationWindow;
        // A load reply tells the listeners that the description changed.
        bool loadNotifies;
    };

    inline constexpr const char* QUOTED_DELETE_SUFFIX = "'.\nAre you sure ?";

    // Indexed by RESOURCE_KIND.
    inline constexpr ResourceKindRow RESOURCE_KIND_ROWS[RESOURCE_KIND_COUNT] = {
        {INTERFACE_CONTAINER_TYPE_COMPOSITOR, "EDITOR_COMPOSITOR_", "_NAME_OK", "_SAVE", true, "COMPOSITOR_CREATION",
         "Compositor Creation", "EDITOR_COMPOSITOR_EXPLO", "Compositor Declaration Files", "qvco",
         "COMPOSITOR_POP_UP_LIST", "COMPOSITOR_POP_UP_LISTLISTBOX", "compositor", "Compositor created : ",
         "Compositor already existant : ", "Compositor loaded : ", "Could not create compositor named '",
         "Saved compositor '", "Could not save compositor '", "Deleting compositor '", QUOTED_DELETE_SUFFIX, true,
         false},
        {INTERFACE_CONTAINER_TYPE_BLEND_STATE, "EDITOR_BLEND_", "_NAME_OK", "_SAVE", true, "BLEND_CREATION",
         "Blend State Creation", "EDITOR_BLEND_EXPLO", "Blend state Decl Files", "qvbs", "BLEND_POP_UP_LIST",
         "BLEND_POP_UP_LISTLISTBOX", "blend state", "Blend state created : ", "Blend state already existant : ",
         "Blend state loaded : ", "Could not create blend state named '", "Saved blend state '",
         "Could not save blend state '", "Deleting Blend State '", QUOTED_DELETE_SUFFIX, false, true},
        {INTERFACE_CONTAINER_TYPE_DEPTH_STENCIL, "EDITOR_DEPTH_", "_NAME_OK", "_SAVE", true, "DEPTH_CREATION",
         "Depth Stencil State Creation", "EDITOR_DEPTH_EXPLO", "Depth Stencil State Declaration Files", "qvds",
         "DEPTH_POP_UP_LIST", "DEPTH_POP_UP_LISTLISTBOX", "depth stencil state", "Depth stencil state created : ",
         "Depth stencil state already existant : ", "Depth stencil state loaded : ",
         "Could not create depth stencil state named '", "Saved depth stencil state '",
         "Could not save depth stencil state '", "Deleting Depth Stencil State '", QUOTED_DELETE_SUFFIX, true, true},
        {INTERFACE_CONTAINER_TYPE_RASTER_STATE, "EDITOR_RASTER_", "_NAME_OK", "_SAVE", true, "RASTER_CREATION",
         "Raster State Creation", "EDITOR_RASTER_EXPLO", "Raster State Declaration Files", "qvrs",
         "RASTER_POP_UP_LIST", "RASTER_POP_UP_LISTLISTBOX", "raster state", "Raster state created : ",
         "Raster state already existant : ", "Raster state loaded : ", "Could not create raster state named '",
         "Saved raster state '", "Could not save raster state '", "Deleting Raster State '", QUOTED_DELETE_SUFFIX,
         true, true},
        {INTERFACE_CONTAINER_TYPE_SAMPLER, "EDITOR_SAMPLER_", "_NAME_BUTTON", "_SAVE_BUTTON", true,
         "SAMPLER_CREATION", "Sampler Creation", "EDITOR_SAMPLER_EXPLO", "Sampler Decl Files", "qvsa",
         "SAMPLER_POP_UP_LIST", "SAMPLER_POP_UP_LISTLISTBOX", "sampler", "Sampler created : ",
         "Sampler already existant : ", "Sampler loaded : ", "Could not create sampler named '", "Saved sampler '",
         "Could not save sampler '", "Deleting sampler ", ".\nAre you sure ?", true, true},
        {INTERFACE_CONTAINER_TYPE_BUFFER, "EDITOR_BUFFERS_", "_NAME_OK", "_SAVE", true, "BUFFER_CREATION",
         "Buffer Creation", "EDITOR_BUFFER_EXPLO", "Buffer Declaration Files", "qvbu", "TEXTURE_BUFFER_POP_UP_LIST",
         "TEXTURE_BUFFER_POP_UP_LISTLISTBOX", "buffer", "Buffer created : ", "Buffer already existant : ",
         "Buffer loaded : ", "Could not create buffer named '", "Saved buffer '", "Could not save buffer '",
         "Deleting Buffer '", QUOTED_DELETE_SUFFIX, true, true},
        {INTERFACE_CONTAINER_TYPE_CAMERA, "EDITOR_CAMERA_", "_NAME_BUTTON", "_SAVE_BUTTON", false, "CAMERA_CREATION",
         "Camera Creation", "EDITOR_CAMERA_EXPLO", "Camera Decl Files", "qvca", "CAMERA_POP_UP_LIST",
         "CAMERA_POP_UP_LISTLISTBOX", "camera", "Camera created : ", "Camera already existant : ", "Camera loaded : ",
         "Could not create camera named '", nullptr, nullptr, "Deleting Camera '", QUOTED_DELETE_SUFFIX, true, true},
        {INTERFACE_CONTAINER_TYPE_RENDER_QUEUE, "EDITOR_RQ_", "_NAME_CHANGE", "_SAVE", false,
         "RENDER_QUEUE_CREATION", "Render Queue Creation", "EDITOR_RENDER_QUEUE_EXPLO", "Render Queue Decl Files",
         "qvrq", "RENDER_QUEUE_POP_UP_LIST", "RENDER_QUEUE_POP_UP_LISTLISTBOX", "render queue",
         "Render queue created : ", "Render queue already existant : ", nullptr,
         "Could not create render queue named '", nullptr, nullptr, "Deleting render queue '", QUOTED_DELETE_SUFFIX,
         true, true},
        // Saved by a message of its own, which logs its own outcome.
        {INTERFACE_CONTAINER_TYPE_SHADER_PROGRAM, "EDITOR_SHADER_PROG_", "_NAME_OK", "_SAVE_BUTTON", true,
         "SHADER_PROGRAM_CREATION", "Shader porogram Creation", "EDITOR_SHADER_PROGRAM_EXPLO",
         "Shader Program Decl Files", "qvpr", "SHADER_PROGRAM_POP_UP_LIST", "SHADER_PROGRAM_POP_UP_LISTLISTBOX",
         "shader program", "Shader program created : ", "Shader program already existant : ",
         "Shader program loaded : ", "Could not create shader program named '", nullptr, nullptr,
         "Deleting Shader program '", QUOTED_DELETE_SUFFIX, true, true},
        // Saved with the project only; its panel has no save button.
        {INTERFACE_CONTAINER_TYPE_TEXTURE, "EDITOR_TEX_", "_NAME_BUTTON", "_SAVE", false, "TEXTURE_CREATION",
         "Texture Creation", "EDITOR_TEXTURE_EXPLO", "Texture Decl Files", "qvte", "TEXTURE_POP_UP_LIST",
         "TEXTURE_POP_UP_LISTLISTBOX", "texture", "Texture created : ", "Texture already existant : ",
         "Texture loaded : ", "Could not create texture named '", nullptr, nullptr, "Deleting Texture '",
         QUOTED_DELETE_SUFFIX, true, true},
        // Comes with projects only: no declaration is loaded or saved, and its panel's save button is unbound.
        {INTERFACE_CONTAINER_TYPE_MATERIAL, "EDITOR_MATERIAL_", "_NAME_BUTTON", "_SAVE_BUTTON", false,
         "MATERIAL_CREATION", "Material Creation", "EDITOR_MATERIAL_EXPLO", "Material Decl Files", "qvma",
         "MATERIAL_POP_UP_LIST", "MATERIAL_POP_UP_LISTLISTBOX", "material", "Material created : ",
         "Material already existant : ", nullptr, "Could not create material named '", nullptr, nullptr,
         "Deleting material ", ".\nAre you sure ?", true, true},
        {INTERFACE_CONTAINER_TYPE_SHADER, "EDITOR_SHADER_", "_NAME_CHANGE", "_SAVE", true, "SHADER_CREATION",
         "Shader Creation", "EDITOR_SHADER_EXPLO", "Shader Decl Files", "qvsh", "SHADER_POP_UP_LIST",
         "SHADER_POP_UP_LISTLISTBOX", "shader", "Shader created : ", "Shader already existant : ", "Shader loaded : ",
         "Could not create shader named '", "Saved shader '", "Could not save shader '", "Deleting Shader '",
         QUOTED_DELETE_SUFFIX, true, true},
        // Loaded and saved by messages of its own, which log their own outcome; its explorers sit in the
        // creation window, a second one picking the model sources.
        {INTERFACE_CONTAINER_TYPE_MESH, "EDITOR_MESH_", "_NAME_BUTTON", "_SAVE_BUTTON", true, "MESH_CREATION",
         "Mesh Creation", "EDITOR_MESH_DECL_EXPLO", "Mesh Declaration Files", "qvme", "MESH_POP_UP_LIST",
         "MESH_POP_UP_LISTLISTBOX", "mesh", "Mesh created : ", "Mesh already existant : ", nullptr,
         "Could not create mesh named '", nullptr, nullptr, "Deleting mesh ", ".\nAre you sure ?", true, true},
    };

    // The constants of one kind as compile-time members, for the templates that take a kind: the tracker
    // (CHOOSERS), the creation window and the delete confirmation.
    template <RESOURCE_KIND K>
    struct ResourceKindConstants
    {
        static constexpr RESOURCE_KIND KIND = K;
        static constexpr const ResourceKindRow& ROW = RESOURCE_KIND_ROWS[K];
        static constexpr const char* CREATION_SUFFIX = ROW.creationSuffix;
        static constexpr const char* CREATION_TITLE = ROW.creationTitle;
        static constexpr const char* EXPLORER_NAME = ROW.explorerName;
        static constexpr const char* FILTER_LABEL = ROW.filterLabel;
        static constexpr const char* FILTER_EXTENSIONS = ROW.extension;
        static constexpr bool EXPLORER_IN_CREATION_WINDOW = ROW.explorerInCreationWindow;
        static constexpr const char* DELETE_PREFIX = ROW.deletePrefix;
        static constexpr std::array<const char*, 1> CHOOSERS{ROW.popupListBox};
    };
}
