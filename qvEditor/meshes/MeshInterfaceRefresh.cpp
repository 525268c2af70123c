/*
 * Writes a mesh record into the panel's controls, or resets them when there is no record.
 * refreshDisplay runs the full pass: it switches the controls, fills the name and the counts,
 * refills both combos, shows the first entry of each, and finally asks the engine for a new
 * preview. The two smaller show functions rewrite only the values below one combo, and the combos'
 * selection callbacks use them as well. Tables pair each control suffix with a function that makes
 * its text, so most values need a table row and no code of their own. The combo entries point into
 * the shown record, which must therefore outlive them or be replaced through another refresh.
 */
#include <qvEditor/meshes/MeshInterfaceCallbacks.h>

#include <qvEditor/core/MessageOrchestrator.h>
#include <qvEditor/meshes/MeshPreviewMessages.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelControls.h>

#include <QuenvarGraphics/resources/MeshEnumUtils.h>
#include <QuenvarGraphics/resources/StructToString.h>

#include <string>

namespace qvEditor
{
    namespace
    {
        using Callbacks = MeshInterfaceCallbacks;

        // The same text the template gives the values at the start, so a panel that was reset
        // looks like a new one.
        constexpr const char* MESH_NO_VALUE = "-";

        // One value of the stats, read from the shown record.
        template <class Record>
        struct MeshTextRow
        {
            // Appended to the panel's base name to find the control, so it must match a suffix in
            // MESH_STAT_ROWS.
            const char* suffix;
            // A plain function pointer: the lambdas in the tables cannot capture anything and must
            // take all they need from the record.
            qvMemory::String (*text)(const Record&);
        };

        // The mesh block of the stats; its memory is the vertex buffers' sum, shown with the buffers.
        const MeshTextRow<MeshUiData> MESH_TEXT_ROWS[] = {
            {"_VERTEX_COUNT", [](const MeshUiData& mesh) { return Callbacks::formatCount(mesh.vertexCount); }},
            {"_INDEX_COUNT", [](const MeshUiData& mesh) { return Callbacks::formatCount(mesh.indexCount); }},
            {"_TOPOLOGY",
             [](const MeshUiData& mesh) { return qvMemory::String(qvGraphics::PrimitiveTopologyUtils::toString(mesh.topology)); }},
            {"_INDEX_FORMAT",
             [](const MeshUiData& mesh) { return qvMemory::String(qvGraphics::IndexFormatUtils::toString(mesh.indexFormat)); }},
        };

        // Rows for the attribute picked in the combo, not for the whole mesh; showAttribute runs
        // through them at each change of selection.
        const MeshTextRow<MeshAttributeUiData> MESH_ATTRIBUTE_TEXT_ROWS[] = {
            {"_ATTRIBUTE_NAME", [](const MeshAttributeUiData& attribute) { return attribute.name; }},
            {"_ATTRIBUTE_FORMAT",
             [](const MeshAttributeUiData& attribute) {
                 return qvMemory::String(qvGraphics::StructToString::getFormatString(attribute.format));
             }},
            {"_ATTRIBUTE_VBUFFER", [](const MeshAttributeUiData& attribute) { return writeUint32(attribute.bufferIndex); }},
            // -1: placed right after the previous attribute of its buffer.
            {"_ATTRIBUTE_OFFSET",
             [](const MeshAttributeUiData& attribute) {
                 // The offset is signed to leave room for that mark, hence writeInt32 where the
                 // neighbouring fields use writeUint32. An offset of 12 shows "12", and 0 shows
                 // "0", not "Auto".
                 return attribute.offset == -1 ? qvMemory::String("Auto") : writeInt32(attribute.offset);
             }},
            {"_ATTRIBUTE_SIZE", [](const MeshAttributeUiData& attribute) { return writeUint32(attribute.arraySize); }},
            {"_ATTRIBUTE_STEP", [](const MeshAttributeUiData& attribute) { return writeUint32(attribute.instanceStepRate); }},
            {"_ATTRIBUTE_GRANULARITY",
             [](const MeshAttributeUiData& attribute) {
                 return qvMemory::String(qvGraphics::AttributeGranularityUtils::toString(attribute.granularity));
             }},
        };

        // The parts a shown mesh makes usable.
        constexpr const char* MESH_CONTROL_SUFFIXES[] = {"_DEL",         "_NAME_EDIT", "_NAME_BUTTON",
                                                         "_SAVE_BUTTON", "_LOAD",      "_ATTRIBUTE_GENERATE"};

        void showMeshText(const qvMemory::StringView& baseName, const char* suffix, const qvMemory::StringView& text)
        {
            // The text is only a view. Callers may pass a temporary string, as it lives until the
            // call is over.
            setLabel(findPanelPart(baseName, suffix), text);
        }

        // Each row's value, or "-" without a record.
        template <class Record, size_t Count>
        void showMeshRows(const qvMemory::StringView& baseName, const MeshTextRow<Record> (&rows)[Count], const Record* record)
        {
            // The text function is called only with a record, so the functions in the tables need
            // no null test of their own.
            for (const MeshTextRow<Record>& row : rows)
                showMeshText(baseName, row.suffix, record != nullptr ? row.text(*record) : qvMemory::String(MESH_NO_VALUE));
        }

        // Emptied, then one entry per record with the record attached; usable only with entries. Null when
        // there is no combo; its first entry becomes its selection.
        template <class Record, class Label>
        Record* fillMeshCombo(const qvMemory::StringView& baseName, const char* suffix, std::vector<Record>* records,
                              Label label)
        {
            auto* combo = findPanelPart<qvWinUi::ComboBox>(baseName, suffix);
            if (combo == nullptr)
                return nullptr;
            // Cleared before anything else is decided, because the old entries point into the
            // records shown before. They must go even when no new ones follow.
            combo->clearEntries();
            // A missing record and an empty list end the same way: an empty, disabled combo and a
            // null result, which the show functions turn into "-".
            const bool filled = records != nullptr && !records->empty();
            setEnabled(combo, filled);
            if (!filled)
                return nullptr;
            for (size_t i = 0; i < records->size(); ++i)
            {
                const std::string text = label(i, (*records)[i]);
                // Each entry keeps the address of an element inside the vector. Adding to or
                // removing from that vector while the combo is filled could leave these pointers
                // dangling, so such a change needs a refresh.
                combo->insertEntry(qvMemory::StringView(text.data(), text.size()), &(*records)[i]);
            }
            // Handed back so that the caller can show the values of the first entry itself,
            // without waiting for a selection callback.
            return &records->front();
        }
    }

    void MeshInterfaceCallbacks::refreshDisplay(MeshUiData* shown, const qvMemory::StringView& baseName)
    {
        for (const char* suffix : MESH_CONTROL_SUFFIXES)
            setEnabled(findPanelPart(baseName, suffix), shown != nullptr);
        // The name edit is emptied rather than set to "-", since its text is input and a dash
        // would read as a name.
        showMeshText(baseName, "_NAME_EDIT", shown != nullptr ? qvMemory::StringView(shown->name) : qvMemory::StringView(""));
        showMeshRows(baseName, MESH_TEXT_ROWS, shown);

        // Entries are numbered from zero in vector order, so a mesh with two vertex buffers lists
        // "Buffer 0" and "Buffer 1".
        MeshBufferUiData* firstBuffer = fillMeshCombo(baseName, "_VBUFFER_COMBO", shown != nullptr ? &shown->vertexBuffers : nullptr,
                                                      [](size_t i, const MeshBufferUiData&) { return "Buffer " + std::to_string(i); });
        showVertexBuffer(firstBuffer, baseName);
        // Buffers of 600 and 425 bytes add up to 1025, which is then formatted as a size. A mesh
        // without vertex buffers shows the size of zero bytes; "-" is kept for no mesh at all.
        uint32_t memory = 0;
        if (shown != nullptr)
            for (const MeshBufferUiData& buffer : shown->vertexBuffers)
                memory += buffer.byteSize;
        showMeshText(baseName, "_MEMORY", shown != nullptr ? formatByteSize(memory) : qvMemory::String(MESH_NO_VALUE));

        MeshAttributeUiData* firstAttribute =
            fillMeshCombo(baseName, "_ATTRIBUTE_COMBO", shown != nullptr ? &shown->attributes : nullptr,
                          [](size_t i, const MeshAttributeUiData& attribute) {
                              // The index comes before the name, so entries stay distinct even
                              // when two attributes share a name: the third one, named "uv", reads
                              // "2 : uv".
                              return std::to_string(i) + " : " + std::string(attribute.name.getData(), attribute.name.getSize());
                          });
        // Null when the mesh has no attributes, and then all the attribute values go back to "-"
        // instead of keeping those of the previous mesh.
        showAttribute(firstAttribute, baseName);

        // Without a mesh the preview draws none and its camera stays.
        MessageOrchestrator::getInstance()->postToEngine(
            new UpdateMeshPreviewMessage(baseName, shown != nullptr ? qvMemory::StringView(shown->name) : qvMemory::StringView(""),
                                         findPanelPart<qvWinUi::Window>(baseName, "_PREVIEW"), shown != nullptr));
    }

    void MeshInterfaceCallbacks::showVertexBuffer(MeshBufferUiData* buffer, const qvMemory::StringView& baseName)
    {
        // The size of a single buffer is written as a full count of bytes with grouped digits,
        // unlike "_MEMORY", which is shortened to a unit.
        showMeshText(baseName, "_VBUFFER_SIZE", buffer != nullptr ? formatCount(buffer->byteSize) : qvMemory::String(MESH_NO_VALUE));
        showMeshText(baseName, "_VBUFFER_STRIDE", buffer != nullptr ? formatCount(buffer->stride) : qvMemory::String(MESH_NO_VALUE));
    }

    void MeshInterfaceCallbacks::showAttribute(MeshAttributeUiData* attribute, const qvMemory::StringView& baseName)
    {
        // The record type picks the table's instantiation, and a null attribute resets all its
        // rows in one pass.
        showMeshRows(baseName, MESH_ATTRIBUTE_TEXT_ROWS, attribute);
    }
}
