/*
 * Writes a grid to a description tree and reads one back. Export adds the grid's size, borders and
 * non-zero track values to what the base layout writes. Import works in a fixed order: size,
 * borders, track values, and last the base import, which finds the parent and hands the component
 * entries back to this class. Numbers for sizes and track indexes pass through converters that
 * keep them within 32 bits. Settings that are missing or not numeric leave the grid's present
 * values as they are.
 */
#include <QuenvarWinUi/layouts/GridLayout.h>

#include <QuenvarWinUi/Component.h>
#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarExport/Node.h>

#include <algorithm>

// The grid's description keys.
namespace qvWinUi
{
    namespace
    {
        constexpr const char* GRID_ENTRY_SOURCE = "GridLayout::processComponentNodeEntry";

        // A described count or index as unsigned: negative counts are 0, and indexes outside 32 bits saturate so
        // that the track setters refuse them (a cast would be undefined, and -1 would land on track 0).
        uint32_t toCount(double value)
        {
            // The negated comparison also catches NaN, for which every ordered comparison is
            // false, so NaN counts as 0.
            if (!(value > 0.0))
                return 0u;
            // The cast drops the fraction, so 2.9 gives 2. It only sees values below the 32-bit
            // maximum; from there on the maximum itself is returned.
            return value < 4294967295.0 ? uint32_t(value) : 0xFFFFFFFFu;
        }
        // Tested before toCount, which would turn -1 into 0, a valid index. NaN fails the
        // comparison too and becomes the maximum.
        uint32_t toIndex(double value) { return value >= 0.0 ? toCount(value) : 0xFFFFFFFFu; }

        // The index-th and value key pairs of the non-zero entries.
        void exportTracks(qvExport::Node* node, const char* key, const char* valueKey, const std::vector<float>& values)
        {
            // Without tracks no member is written, and the reader passes over a missing key.
            if (values.empty())
                return;
            qvExport::Node* array = node->addMember(key);
            for (size_t i = 0; i < values.size(); ++i)
            {
                // Entries carry their index because zeros are left out: the values 0, 40, 0 give a
                // single entry with index 1 and 40.
                if (values[i] == 0.f)
                    continue;
                qvExport::Node* entry = array->addElement();
                entry->addMember("index")->setAsUint(unsigned(i));
                entry->addMember(valueKey)->setAsFloat(values[i]);
            }
        }
    }

    void GridLayout::exportClassToTree(qvExport::Node* node)
    {
        // Called ahead of the null check because the base makes the same check itself. It writes
        // the type, the parent and, through exportComponentsNodeEntry, the placements.
        Layout::exportClassToTree(node);
        if (node == nullptr)
            return;
        node->addMember("width")->setAsUint(getGridWidth());
        node->addMember("height")->setAsUint(getGridHeight());
        node->addMember("internalBorderWidth")->setAsFloat(_internalBorder.x);
        node->addMember("internalBorderHeight")->setAsFloat(_internalBorder.y);
        exportTracks(node, "fixedSizeRows", "size", _fixedSizeRows);
        exportTracks(node, "fixedSizeCols", "size", _fixedSizeCols);
        exportTracks(node, "weightRows", "weight", _weightRows);
        exportTracks(node, "weightCols", "weight", _weightCols);
    }

    void GridLayout::importClassFromTree(qvExport::Node* node)
    {
        if (node == nullptr)
            return;
        // Gives null for a missing member and for one that is not a number, so each setting below
        // is applied only when it is usable.
        const auto number = [node](const char* key) {
            qvExport::Node* value = node->getMemberValue(key);
            return value != nullptr && value->isValueTypeNumber() ? value : nullptr;
        };
        // The size comes first: the track values read further down are set by index and need their
        // tracks to exist.
        if (qvExport::Node* width = number("width"))
            setGridWidth(toCount(width->getValueAsDouble()));
        if (qvExport::Node* height = number("height"))
            setGridHeight(toCount(height->getValueAsDouble()));
        // Both borders are stored straight into the field, without their setters, which is why the
        // update below is needed.
        if (qvExport::Node* border = number("internalBorderWidth"))
            _internalBorder.x = border->getValueAsFloat();
        if (qvExport::Node* border = number("internalBorderHeight"))
            _internalBorder.y = border->getValueAsFloat();
        // Components already on the grid have to follow the new borders. With no placements there
        // is nothing to move yet, and reading the component entries ends with an update of its
        // own.
        if (!_placements.empty())
            update();
        // Ties an array's key to the key of its values and to the setter that receives them, so
        // that one loop reads all four arrays. The keys must match those used in
        // exportClassToTree.
        struct TrackKey
        {
            const char* key;
            const char* valueKey;
            void (GridLayout::*set)(uint32_t, float);
        };
        const TrackKey tracks[] = {{"fixedSizeRows", "size", &GridLayout::setFixedSizeRow},
                                   {"fixedSizeCols", "size", &GridLayout::setFixedSizeCol},
                                   {"weightRows", "weight", &GridLayout::setWeightRow},
                                   {"weightCols", "weight", &GridLayout::setWeightCol}};
        for (const TrackKey& track : tracks)
        {
            qvExport::Node* array = node->getMemberValue(track.key, qvExport::NODE_NATURE_ARRAY);
            if (array == nullptr)
                continue;
            for (unsigned int i = 0; i < array->getArraySize(); ++i)
            {
                qvExport::Node* entry = array->getArrayElement(i);
                qvExport::Node* index = entry->getMemberValue("index");
                qvExport::Node* value = entry->getMemberValue(track.valueKey);
                // An incomplete entry is passed over and the rest of the array is still read.
                if (index == nullptr || !index->isValueTypeNumber() || value == nullptr || !value->isValueTypeNumber())
                    continue;
                (this->*track.set)(toIndex(index->getValueAsDouble()), value->getValueAsFloat());
            }
        }
        // Runs last because it places the components, whose cells refer to the tracks set up
        // above.
        Layout::importClassFromTree(node);
    }

    void GridLayout::exportComponentsNodeEntry(qvExport::Node* node)
    {
        for (Placement* placement : _placements)
        {
            qvExport::Node* entry = node->addElement();
            entry->addMember("x")->setAsUint(placement->x);
            entry->addMember("y")->setAsUint(placement->y);
            entry->addMember("width")->setAsUint(placement->width);
            entry->addMember("height")->setAsUint(placement->height);
            entry->addMember("name")->setAsString(placement->component->getComponentName());
            // The first handle stands for all four, which are null together when the placement is
            // not resizable. The member is left out in that case, and the reader takes its absence
            // as false.
            if (placement->resizeHandles[0] != nullptr)
                entry->addMember("resizable")->setAsBool(true);
        }
    }

    void GridLayout::processComponentsNodeEntry(qvExport::Node* node)
    {
        if (!_checkEntriesArray(node, GRID_ENTRY_SOURCE))
            return;
        for (unsigned int i = 0; i < node->getArraySize(); ++i)
        {
            qvExport::Node* entry = node->getArrayElement(i);
            qvExport::Node* x = entry->getMemberValue("x", qvExport::NODE_VALUE_TYPE_INT);
            qvExport::Node* y = entry->getMemberValue("y", qvExport::NODE_VALUE_TYPE_INT);
            qvExport::Node* width = entry->getMemberValue("width", qvExport::NODE_VALUE_TYPE_INT);
            qvExport::Node* height = entry->getMemberValue("height", qvExport::NODE_VALUE_TYPE_INT);
            qvExport::Node* name = entry->getMemberValue("name", qvExport::NODE_VALUE_TYPE_STRING);
            // A malformed entry ends the reading, whereas a name that no component has, tested
            // below, only skips its own entry.
            if (x == nullptr || y == nullptr || width == nullptr || height == nullptr || name == nullptr)
            {
                _log("Lacking or wrong type entry, required list is : 'x' (int), 'y' (int), 'width' (int), "
                     "'height' (int), 'name' (string).",
                     GRID_ENTRY_SOURCE);
                return;
            }
            Component* component = _findEntryComponent(name, GRID_ENTRY_SOURCE);
            if (component == nullptr)
                continue;
            qvExport::Node* resizable = entry->getMemberValue("resizable", qvExport::NODE_VALUE_TYPE_BOOL);
            // The last argument holds back the update for each component, so the whole list is
            // laid out once after the loop.
            addComponent(component, uint32_t(x->getValueAsInt()), uint32_t(y->getValueAsInt()),
                         uint32_t(width->getValueAsInt()), uint32_t(height->getValueAsInt()),
                         resizable != nullptr && resizable->getValueAsBool(), false);
        }
        update();
    }
}
