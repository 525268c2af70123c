/*
 * Builds the table that links the controls of the pass windows to the pass parameter messages. A
 * row carries the names of its controls, the window callback, and pointers to functions
 * instantiated for one message type, so code walking the rows needs no knowledge of that type. The
 * post functions turn a check, a chosen name or typed texts into a message for the engine; the
 * shown functions go the other way and read the setting from the pass description for display.
 * Posting does not touch the description, which changes when the engine's reply arrives. The table
 * is built on first use and then stays unchanged.
 */
#include <qvEditor/compositors/passes/PassSettingRows.h>

#include <qvEditor/compositors/passes/PassParameterMessages.h>
#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/log/EditorLogger.h>
#include <qvEditor/resourcePanels/NumberText.h>

#include <cstring>
#include <optional>
#include <type_traits>

namespace qvEditor
{
    namespace
    {
        using Callbacks = CompositorPassInterfaceCallbacks;

        // Uses the value constructor of the message, where the value comes last. The message is
        // handed to the orchestrator and not used here afterwards.
        template <class Message>
        void postCheckOf(const SelectedPass& at, bool checked)
        {
            MessageOrchestrator::getInstance()->postToEngine(
                new Message(at.compositor, at.node, at.operations, at.pass, checked));
        }

        // Uses the named-resource constructor, where the name stands second, right after the
        // compositor. The name is not looked up here: the engine side does that, and for most rows
        // a name without an object clears the reference.
        template <class Message>
        void postNameOf(const SelectedPass& at, const qvMemory::StringView& name)
        {
            MessageOrchestrator::getInstance()->postToEngine(
                new Message(at.compositor, name, at.node, at.operations, at.pass));
        }

        // A count is never negative: "-3" is refused rather than posted as its 32 bits read unsigned.
        // Numbers beyond the unsigned range are clamped.
        std::optional<uint32_t> readCount(const qvMemory::String& text, const char* field)
        {
            // The sign must be tested on the signed reading, before the conversion: as a uint32_t,
            // -3 is 4294967293 and can no longer be told from a large count. Zero is accepted.
            if (readInt32(text) < 0)
            {
                // The field text completes the sentence, as in "Could not set the compute pass's
                // thread groups y: '-3' is negative.", so rows of counts need a name for every
                // part.
                EditorLogger::getInstance()->log(qvMemory::String("Could not set the ") + field + ": '" + text +
                                                     "' is negative.",
                                                 "Editor");
                // An empty result makes postTextsOf give up, so the pass keeps its old values.
                return std::nullopt;
            }
            return readUint32(text);
        }

        // Chooses the reader by the type of one part. Floats may be negative and do not use the
        // field name, which is why the clear colour's row can leave its names empty.
        template <class Part>
        std::optional<Part> readPart(const qvMemory::String& text, const char* field)
        {
            if constexpr (std::is_same_v<Part, float>)
                return readFloat(text);
            else
                return readCount(text, field);
        }

        // Reads as many texts as the message has parts and posts them as one value, or posts
        // nothing when any part is refused. For the compute threads, "8", "4", "1" become {8, 4,
        // 1}; with "8", "-3", "1" the second part is logged and the 8 already read is dropped. The
        // caller must supply at least row.parts texts, since the array's length is not known here.
        template <class Message>
        bool postTextsOf(const SelectedPass& at, const PassSettingRow& row, const qvMemory::String* texts)
        {
            using Value = typename Message::Value;
            Value value{};
            // A lone number has no size() or value_type, so it needs its own branch, resolved at
            // compile time.
            if constexpr (std::is_arithmetic_v<Value>)
            {
                std::optional<Value> part = readPart<Value>(texts[0], row.fields[0]);
                if (!part)
                    return false;
                value = *part;
            }
            else
                for (size_t at = 0; at < value.size(); ++at)
                {
                    // Inside this loop at is the index of the part and hides the SelectedPass of
                    // the same name. Text, field name and array element share that index.
                    std::optional<typename Value::value_type> part =
                        readPart<typename Value::value_type>(texts[at], row.fields[at]);
                    if (!part)
                        return false;
                    value[at] = *part;
                }
            // Reached once all parts have been read, so the engine does not see a half-updated
            // value. Here at is the selected pass again.
            MessageOrchestrator::getInstance()->postToEngine(
                new Message(at.compositor, at.node, at.operations, at.pass, value));
            // True means the message was posted; whether the engine finds the pass and applies the
            // value is not known yet.
            return true;
        }

        template <class Message>
        bool shownCheckOf(const PassUiData& pass)
        {
            // A pass of another kind has no such setting and shows as unchecked, just like a flag
            // that is off.
            return Message::describedValue(pass).value_or(false);
        }

        // Formats by the value's type, so the texts of one row's parts share one format.
        template <class Number>
        qvMemory::String numberText(Number value)
        {
            if constexpr (std::is_same_v<Number, float>)
                return writeFloatFixed(value);
            else
                return writeUint32(value);
        }

        // The part matters for array values alone; there it must be below the row's part count,
        // since the array access is not checked.
        template <class Message>
        qvMemory::String shownTextOf(const PassUiData& pass, PASS_SETTING_SHOWN display, size_t part)
        {
            using Value = typename Message::Value;
            const std::optional<Value> value = Message::describedValue(pass);
            // A pass of another kind gives an empty text, even in a row that shows a dash for a
            // missing name.
            if (!value)
                return qvMemory::String();
            // Names are handled before numbers because a string is not arithmetic and would
            // otherwise fall through to the indexed branch. An empty name means the pass holds no
            // resource: it becomes "-" or stays empty, depending on the row's display.
            if constexpr (Message::NAMES_RESOURCE)
                return value->empty() && display == PASS_SETTING_SHOWN_NAME_OR_DASH ? qvMemory::String("-") : *value;
            else if constexpr (std::is_arithmetic_v<Value>)
                return numberText(*value);
            else
                return numberText((*value)[part]);
        }

        // Rows carry the description's number, the same that PassUiData::type holds. The
        // raytracing rows therefore have kind 6 and the render scene rows kind 7, the reverse of
        // the renderer's numbers.
        constexpr PASS_UI_TYPE windowOf(qvGraphics::PASS_TYPE kind) { return descriptionTypeOf(kind); }

        // Makes the row of a yes/no setting, whose message must carry a bool.
        template <class Message>
        PassSettingRow checkRow(const char* trigger, Callbacks::CheckEntry entry)
        {
            // The braces clear the row first, so members this family does not set, such as
            // postName and postTexts, do not hold leftover values.
            PassSettingRow row{};
            row.kind = windowOf(Message::KIND);
            row.family = PASS_SETTING_CHECK_VALUE;
            row.trigger = trigger;
            row.onCheck = entry;
            // A check box displays its own state, so the control that triggers the change is also
            // the one refreshed.
            row.shown = {trigger};
            row.parts = 1;
            row.display = PASS_SETTING_SHOWN_CHECK_STATE;
            row.postCheck = &postCheckOf<Message>;
            row.shownCheck = &shownCheckOf<Message>;
            return row;
        }

        // Makes the row of a setting that names a resource. The click does not carry the value:
        // the button opens the way to the chooser list, and postName takes the name picked there.
        // The label, a control apart from the button, shows the current name.
        template <class Message>
        PassSettingRow chooserRow(const char* trigger, Callbacks::ButtonEntry entry, const char* chooser,
                                  const char* label, PASS_SETTING_SHOWN display)
        {
            PassSettingRow row{};
            row.kind = windowOf(Message::KIND);
            row.family = PASS_SETTING_CHOOSER;
            row.trigger = trigger;
            row.onClick = entry;
            row.chooser = chooser;
            row.shown = {label};
            row.parts = 1;
            row.display = display;
            row.postName = &postNameOf<Message>;
            row.shownText = &shownTextOf<Message>;
            return row;
        }

        // Makes the row of one or more typed numbers that a single button applies together. The
        // edits are both the source of the texts to post and the place where the current values
        // are shown, so they and the fields must follow the order of the message's parts.
        template <class Message>
        PassSettingRow editRow(const char* trigger, Callbacks::ButtonEntry entry,
                               std::array<const char*, MAX_SETTING_PARTS> edits,
                               std::array<const char*, MAX_SETTING_PARTS> fields)
        {
            using Value = typename Message::Value;
            PassSettingRow row{};
            row.kind = windowOf(Message::KIND);
            row.family = PASS_SETTING_EDIT_VALUES;
            row.trigger = trigger;
            row.onClick = entry;
            row.shown = edits;
            // std::tuple_size_v exists for the array but not for a plain number. This gives 1 for
            // the target index and the instance number, 3 for the compute threads, and 4 for the
            // clear colour and the raytracing parameters.
            if constexpr (std::is_arithmetic_v<Value>)
                row.parts = 1;
            else
                row.parts = std::tuple_size_v<Value>;
            // The test is on the whole type, as the part count is not enough: the raytracing
            // parameters have four parts too, but are whole numbers. The choice agrees with
            // numberText, which also goes by the type.
            row.display = std::is_same_v<Value, std::array<float, 4>> ? PASS_SETTING_SHOWN_FIXED_FLOATS
                                                                     : PASS_SETTING_SHOWN_WHOLE_NUMBERS;
            // Names for the log line of a refused count, matched to the edits by position.
            row.fields = fields;
            row.postTexts = &postTextsOf<Message>;
            row.shownText = &shownTextOf<Message>;
            return row;
        }

        // DASH shows "-" when the pass has no such resource; AS_IS leaves the label empty. The
        // compute shader and the special render queues of the mono-material and render scene
        // passes use AS_IS.
        constexpr PASS_SETTING_SHOWN DASH = PASS_SETTING_SHOWN_NAME_OR_DASH;
        constexpr PASS_SETTING_SHOWN AS_IS = PASS_SETTING_SHOWN_NAME_AS_IS;
        // Several rows share one list: this one serves the compute, mono-material, post-process,
        // instancing and raytracing shaders. The chooser's name alone therefore does not tell
        // which setting is being changed; the row does.
        constexpr const char* SHADERS = "SHADER_POP_UP_LIST";
        constexpr const char* BLENDS = "BLEND_POP_UP_LIST";
        constexpr const char* RASTERS = "RASTER_POP_UP_LIST";
        constexpr const char* DEPTHS = "DEPTH_POP_UP_LIST";
        constexpr const char* CAMERAS = "CAMERA_POP_UP_LIST";
        constexpr const char* MESHES = "MESH_POP_UP_LIST";
        constexpr const char* QUEUES = "RENDER_QUEUE_POP_UP_LIST";

        // The message type given to each call settles the row's kind and its functions, while the
        // control names and the callback are matched by hand. The compiler does not notice a wrong
        // pairing: listing the Y edit before the X edit would send the texts to the wrong setters,
        // as both are counts. Triggers must differ from one another, because passSettingRowOf
        // stops at the first match.
        std::vector<PassSettingRow> makeRows()
        {
            return {
                checkRow<PassEnableClearColorMessage>("_CLEAR_COLOR_CHECK", &Callbacks::clearPassColorCheckCall),
                checkRow<PassEnableClearDepthMessage>("_CLEAR_DEPTH_CHECK", &Callbacks::clearPassDepthCheckCall),
                editRow<PassClearColorMessage>("_CLEAR_COLOR_BUTTON", &Callbacks::clearPassColorCall,
                                               {"_CLEAR_R_EDIT", "_CLEAR_G_EDIT", "_CLEAR_B_EDIT", "_CLEAR_A_EDIT"},
                                               {}),
                editRow<PassClearTargetIndexMessage>("_CLEAR_INDEX_BUTTON", &Callbacks::clearPassIndexCall,
                                                     {"_CLEAR_INDEX_EDIT"}, {"clear pass's colour target index"}),
                chooserRow<PassComputeShaderMessage>("_COMPUTE_SHADER_BUTTON", &Callbacks::computePassShaderCall,
                                                     SHADERS, "_COMPUTE_SHADER_NAME_LABEL", AS_IS),
                editRow<PassComputeThreadsMessage>(
                    "_COMPUTE_THREADS_BUTTON", &Callbacks::computePassThreadsCall,
                    {"_COMPUTE_X_EDIT", "_COMPUTE_Y_EDIT", "_COMPUTE_Z_EDIT"},
                    {"compute pass's thread groups x", "compute pass's thread groups y", "compute pass's thread groups z"}),
                chooserRow<PassMonoShaderMessage>("_MONO_SHADER_BUTTON", &Callbacks::monoPassShaderCall, SHADERS,
                                                  "_MONO_SHADER_NAME_LABEL", DASH),
                chooserRow<PassMonoBlendMessage>("_MONO_BLEND_BUTTON", &Callbacks::monoPassBlendCall, BLENDS,
                                                 "_MONO_BLEND_NAME_LABEL", DASH),
                chooserRow<PassMonoRasterMessage>("_MONO_RASTER_BUTTON", &Callbacks::monoPassRasterCall, RASTERS,
                                                  "_MONO_RASTER_NAME_LABEL", DASH),
                chooserRow<PassMonoDepthMessage>("_MONO_DEPTH_BUTTON", &Callbacks::monoPassDepthCall, DEPTHS,
                                                 "_MONO_DEPTH_NAME_LABEL", DASH),
                chooserRow<PassMonoCamMessage>("_MONO_CAM_BUTTON", &Callbacks::monoPassCamCall, CAMERAS,
                                               "_MONO_CAM_NAME_LABEL", DASH),
                checkRow<PassMonoTransparentMessage>("_MONO_TRANSPARENT", &Callbacks::monoPassTransparentCall),
                chooserRow<PassMonoRqNameMessage>("_MONO_RQ_SPECIAL_BUTTON", &Callbacks::monoPassRqSpecialCall, QUEUES,
                                                  "_MONO_RQ_SPECIAL", AS_IS),
                chooserRow<PassPostShaderMessage>("_POST_SHADER_BUTTON", &Callbacks::postPassShaderCall, SHADERS,
                                                  "_POST_SHADER_NAME_LABEL", DASH),
                chooserRow<PassPostBlendMessage>("_POST_BLEND_BUTTON", &Callbacks::postPassBlendCall, BLENDS,
                                                 "_POST_BLEND_NAME_LABEL", DASH),
                chooserRow<PassPostCamMessage>("_POST_CAM_BUTTON", &Callbacks::postPassCamCall, CAMERAS,
                                               "_POST_CAM_NAME_LABEL", DASH),
                checkRow<PassPostBackMessage>("_POST_BACK", &Callbacks::postPassBackCall),
                chooserRow<PassSceneBlendMessage>("_SCENE_BLEND_BUTTON", &Callbacks::scenePassBlendCall, BLENDS,
                                                  "_SCENE_BLEND_NAME_LABEL", DASH),
                chooserRow<PassSceneRasterMessage>("_SCENE_RASTER_BUTTON", &Callbacks::scenePassRasterCall, RASTERS,
                                                   "_SCENE_RASTER_NAME_LABEL", DASH),
                chooserRow<PassSceneDepthMessage>("_SCENE_DEPTH_BUTTON", &Callbacks::scenePassDepthCall, DEPTHS,
                                                  "_SCENE_DEPTH_NAME_LABEL", DASH),
                chooserRow<PassSceneCamMessage>("_SCENE_CAM_BUTTON", &Callbacks::scenePassCamCall, CAMERAS,
                                                "_SCENE_CAM_NAME_LABEL", DASH),
                checkRow<PassSceneTransparentMessage>("_SCENE_TRANSPARENT", &Callbacks::scenePassTransparentCall),
                chooserRow<PassSceneRqNameMessage>("_SCENE_RQ_SPECIAL_BUTTON", &Callbacks::scenePassRqSpecialCall,
                                                   QUEUES, "_SCENE_RQ_SPECIAL", AS_IS),
                chooserRow<PassInstancingShaderMessage>("_INSTANCING_SHADER_BUTTON",
                                                        &Callbacks::instancingPassShaderCall, SHADERS,
                                                        "_INSTANCING_SHADER_NAME_LABEL", DASH),
                chooserRow<PassInstancingBlendMessage>("_INSTANCING_BLEND_BUTTON", &Callbacks::instancingPassBlendCall,
                                                       BLENDS, "_INSTANCING_BLEND_NAME_LABEL", DASH),
                chooserRow<PassInstancingRasterMessage>("_INSTANCING_RASTER_BUTTON",
                                                        &Callbacks::instancingPassRasterCall, RASTERS,
                                                        "_INSTANCING_RASTER_NAME_LABEL", DASH),
                chooserRow<PassInstancingDepthMessage>("_INSTANCING_DEPTH_BUTTON", &Callbacks::instancingPassDepthCall,
                                                       DEPTHS, "_INSTANCING_DEPTH_NAME_LABEL", DASH),
                chooserRow<PassInstancingCamMessage>("_INSTANCING_CAM_BUTTON", &Callbacks::instancingPassCamCall,
                                                     CAMERAS, "_INSTANCING_CAM_NAME_LABEL", DASH),
                chooserRow<PassInstancingMeshMessage>("_INSTANCING_MESH_BUTTON", &Callbacks::instancingPassMeshCall,
                                                      MESHES, "_INSTANCING_MESH_NAME_LABEL", DASH),
                editRow<PassInstancingNumberMessage>("_INSTANCING_NUMBER_BUTTON", &Callbacks::instancingPassNumberCall,
                                                     {"_INSTANCING_NUMBER_EDIT"}, {"instancing pass's instance number"}),
                chooserRow<ChangeRaytracingPassShaderMessage>("_RAYTRACING_SHADER_BUTTON",
                                                              &Callbacks::onRaytracingPassShaderButton, SHADERS,
                                                              "_RAYTRACING_SHADER_NAME_LABEL", DASH),
                chooserRow<ChangeRaytracingPassRenderQueueMessage>("_RAYTRACING_RQ_BUTTON",
                                                                   &Callbacks::onRaytracingPassRenderQueueButton,
                                                                   QUEUES, "_RAYTRACING_RQ_NAME_LABEL", DASH),
                editRow<UpdateRaytracingPassParamsMessage>(
                    "_RAYTRACING_UPDATE_BUTTON", &Callbacks::onRaytracingPassUpdateButton,
                    {"_RAYTRACING_WIDTH_EDIT", "_RAYTRACING_HEIGHT_EDIT", "_RAYTRACING_DEPTH_EDIT",
                     "_RAYTRACING_RECURSION_EDIT"},
                    {"raytracing pass's width", "raytracing pass's height", "raytracing pass's depth",
                     "raytracing pass's maximum recursion depth"}),
            };
        }
    }

    const std::vector<PassSettingRow>& passSettingRows()
    {
        // Built on the first call, and once even if several threads arrive together. The vector is
        // const and lives until the program ends, so pointers to its rows can be kept.
        static const std::vector<PassSettingRow> rows = makeRows();
        return rows;
    }

    // Finds the row whose trigger equals the given name in full; a name with anything before or
    // after it does not match. The trigger must not be null, as strcmp reads it at once.
    const PassSettingRow* passSettingRowOf(const char* trigger)
    {
        // The characters are compared rather than the pointers, so the name may come from any
        // buffer. The table is short enough to be walked from the start.
        for (const PassSettingRow& row : passSettingRows())
            if (std::strcmp(row.trigger, trigger) == 0)
                return &row;
        // A control without a row is a normal outcome here, and the caller has to test for it.
        return nullptr;
    }
}
